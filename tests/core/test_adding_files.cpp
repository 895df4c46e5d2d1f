// Files coming in: the Add dialog and its remembered folder, files and
// folders dropped on the window, and requests from later starts.

#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <string_view>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Cantorix");
const QString kAddDir = QStringLiteral("Common Dialog Dir 333");

class AddingFiles : public FormFixture
{
protected:
    void SetUp() override { Load(); }

    void Drop(const QStringList &paths)
    {
        Subclassbas2::WindowMessage drop;
        drop.Message = Subclassbas2::WindowMessage::DropFiles;
        drop.Files = paths;
        EXPECT_TRUE(Subclassbas2::MainWndProc(*form, drop));
    }
};

TEST_F(AddingFiles, OneFileIsAddedAndItsFolderRemembered)
{
    const QString song = MakeFile(QStringLiteral("Rock/one.mp3"));
    dialogs.AnswerOpen(QStringList{song});
    form->AddMenu->Click();

    EXPECT_EQ(Paths(), QStringList{song});
    EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("one.mp3")});
    EXPECT_EQ(settings.Get(kTitle, kAddDir), dir.filePath(QStringLiteral("Rock")));
    EXPECT_FALSE(form->IsSaved);
    EXPECT_TRUE(form->PlayMenu->Enabled()); // the command states were applied

    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    const FileDialogRequest &request = dialogs.OpenRequests().front();
    EXPECT_EQ(request.Title, QStringLiteral("Select Audio Files:"));
    EXPECT_TRUE(request.MultiSelect);
    EXPECT_TRUE(request.FileMustExist);
    EXPECT_EQ(request.SelectedFilter, 0);
    ASSERT_EQ(request.Filters.size(), 2);
    EXPECT_EQ(request.Filters[0].Description, QStringLiteral("Audio Files"));
    // The player's own patterns as they always were, today's types after them.
    EXPECT_EQ(request.Filters[0].Patterns.join(u';'),
              QStringLiteral("*.mp3;*.mp2;*.cda;*.asf;*.wav;*.aif;*.au;*.aiff;*.mid;*.midi;*.rmi;"
                             "*.snd;*.wma;*.flac;*.ogg;*.oga;*.opus;*.m4a;*.aac;*.wv"));
    EXPECT_EQ(request.Filters[1].Description, QStringLiteral("All Files"));
    // With nothing remembered yet, the dialog opens in the current folder.
    EXPECT_EQ(request.InitialDir, QDir::currentPath());

    // The next Add opens where the last one picked.
    dialogs.AnswerOpen(std::nullopt);
    form->AddMenu->Click();
    EXPECT_EQ(dialogs.OpenRequests().back().InitialDir, dir.filePath(QStringLiteral("Rock")));
}

TEST_F(AddingFiles, SeveralFilesComeInDialogOrderAndTheParentIsRemembered)
{
    const QString a = MakeFile(QStringLiteral("Music/Rock/b.mp3"));
    const QString b = MakeFile(QStringLiteral("Music/Rock/a.wav"));
    const QString c = MakeFile(QStringLiteral("Music/Rock/c.mid"));
    dialogs.AnswerOpen(QStringList{a, b, c});
    form->AddMenu->Click();

    EXPECT_EQ(Paths(), (QStringList{a, b, c}));
    EXPECT_EQ(DisplayNames(), (QStringList{QStringLiteral("b.mp3"), QStringLiteral("a.wav"),
                                           QStringLiteral("c.mid")}));
    EXPECT_EQ(settings.Get(kTitle, kAddDir), dir.filePath(QStringLiteral("Music")));
}

TEST_F(AddingFiles, CancelOrAPlayingRunAddsNothing)
{
    form->IsSaved = true;
    dialogs.AnswerOpen(std::nullopt);
    form->AddMenu->Click();
    EXPECT_EQ(form->List1->ListCount(), 0);
    EXPECT_TRUE(form->IsSaved);
    EXPECT_FALSE(settings.Has(kTitle, kAddDir));

    form->List1->SetEnabled(false);
    form->Toolbar1_ButtonClick(QStringLiteral("Add"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("If you wish to adjust the playlist, you must stop the currently "
                             "playing media beforehand."));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::None);
    EXPECT_EQ(dialogs.OpenRequests().size(), 1u);
}

TEST_F(AddingFiles, DropsTakeAudioFilesAndExpandFoldersInTheirOrder)
{
    const QString upper = MakeFile(QStringLiteral("Song.MP3"));
    const QString aiff = MakeFile(QStringLiteral("x.aiff"));
    const QString midi = MakeFile(QStringLiteral("y.midi"));
    const QString wma = MakeFile(QStringLiteral("z.wma"));
    const QString text = MakeFile(QStringLiteral("notes.txt"));
    MakeFile(QStringLiteral("folder/b.wav"));
    MakeFile(QStringLiteral("folder/A.mp3"));
    MakeFile(QStringLiteral("folder/c.wma"));
    MakeFile(QStringLiteral("folder/.hidden.mp3"));
    MakeFile(QStringLiteral("folder/sub/deep.mp3"));
    QDir(dir.path()).mkdir(QStringLiteral("empty"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    form->IsSaved = true;

    Drop({upper, folder, text, dir.filePath(QStringLiteral("empty")), aiff,
          QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("nothing.mp3")), midi, wma});

    EXPECT_EQ(Paths(), (QStringList{upper, folder + QStringLiteral("/A.mp3"),
                                    folder + QStringLiteral("/b.wav"), aiff, midi, wma}));
    EXPECT_EQ(DisplayNames().at(1), QStringLiteral("A.mp3"));
    // A list built by dropping is the user's work: an edit, and playable.
    EXPECT_FALSE(form->IsSaved);
    EXPECT_TRUE(form->PlayMenu->Enabled());
    EXPECT_TRUE(Subclassbas2::DroppedFiles.isEmpty());

    // A run in progress does not stop a drop.
    form->List1->SetEnabled(false);
    Drop({upper});
    EXPECT_EQ(form->List1->ListCount(), 7);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AddingFiles, TodaysTypesAndPlaylistsComeInAtTheirPlaceInTheDrop)
{
    const QString flac = MakeFile(QStringLiteral("a.flac"));
    const QString opus = MakeFile(QStringLiteral("B.OPUS"));
    MakeFile(QStringLiteral("folder/c.m4a"));
    MakeFile(QStringLiteral("folder/d.ogg"));
    MakeFile(QStringLiteral("folder/e.oga"));
    MakeFile(QStringLiteral("folder/f.aac"));
    MakeFile(QStringLiteral("folder/g.wv"));
    MakeFile(QStringLiteral("folder/h.wma"));    // still only taken one by one
    MakeFile(QStringLiteral("folder/list.m3u")); // a folder brings no playlists
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString m3u = WritePlaylist(QStringLiteral("other.m3u"), "#EXTM3U\n/m/from-m3u.mp3\n");
    const QString pls =
        WritePlaylist(QStringLiteral("radio.PLS"), "[playlist]\nFile1=/m/pls.ogg\n");
    const QString xspf = WritePlaylist(
        QStringLiteral("mix.xspf"),
        "<playlist><trackList><track><location>file:///m/x%20y.flac</location></track>"
        "</trackList></playlist>");
    const QString ply = WritePlaylist(QStringLiteral("own.ply"), "/m/own.mp3\r\n");
    form->IsSaved = true;

    Drop({flac, m3u, folder, pls, opus, xspf, ply});

    EXPECT_EQ(Paths(),
              (QStringList{flac, QStringLiteral("/m/from-m3u.mp3"),
                           folder + QStringLiteral("/c.m4a"), folder + QStringLiteral("/d.ogg"),
                           folder + QStringLiteral("/e.oga"), folder + QStringLiteral("/f.aac"),
                           folder + QStringLiteral("/g.wv"), QStringLiteral("/m/pls.ogg"), opus,
                           QStringLiteral("/m/x y.flac"), QStringLiteral("/m/own.mp3")}));
    EXPECT_EQ(DisplayNames().at(9), QStringLiteral("x y.flac"));
    // Reading a dropped playlist keeps the books of any read.
    EXPECT_FALSE(form->IsSaved);
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), ply);
    EXPECT_EQ(form->mnuFileMRU[1]->Caption(), QStringLiteral("&1. ") + ply);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AddingFiles, DroppedLinksAreEntriesAtTheirPlaceInTheDrop)
{
    const QString song = MakeFile(QStringLiteral("song.flac"));
    MakeFile(QStringLiteral("folder/b.wav"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString m3u = WritePlaylist(QStringLiteral("other.m3u"), "/m/from-m3u.mp3\n");
    // Written as a browser sends it: never made a path of, nor cleaned.
    const QString radio = QStringLiteral("http://127.0.0.1:9/live/../radio.mp3?sid=1");
    const QString station = QStringLiteral("https://radio.example:8443");
    form->IsSaved = true;

    Drop({song, radio, m3u, QStringLiteral("ftp://radio.example/x.mp3"), folder, station});

    EXPECT_EQ(Paths(), (QStringList{song, radio, QStringLiteral("/m/from-m3u.mp3"),
                                    folder + QStringLiteral("/b.wav"), station}));
    EXPECT_EQ(DisplayNames(),
              (QStringList{QStringLiteral("song.flac"), QStringLiteral("radio.mp3?sid=1"),
                           QStringLiteral("from-m3u.mp3"), QStringLiteral("b.wav"),
                           QStringLiteral("radio.example")}));
    EXPECT_FALSE(form->IsSaved);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AddingFiles, StreamUrlsOnTheCommandLineOrFromALaterStartAreEntriesAsWritten)
{
    const QString song = MakeFile(QStringLiteral("a.ogg"));
    const QString radio = QStringLiteral("http://127.0.0.1:9/live/../radio.mp3");
    const QString station = QStringLiteral("HTTPS://Radio.Example:8443");

    // Neither made absolute nor looked for: each as written, without its
    // quotes and blanks; other schemes are no files.
    EXPECT_EQ(frmMain::HandedFiles({QStringLiteral("\"") + radio + QStringLiteral("\""), song,
                                    QStringLiteral("  ") + station + QStringLiteral(" "),
                                    QStringLiteral("ftp://radio.example/x.mp3"),
                                    QStringLiteral("http://")}),
              (QStringList{radio, song, station}));

    // A later start sends each one in double quotes.
    form->LinkExecute(QStringLiteral("\"") + radio + QStringLiteral("\""));
    form->LinkExecute(QStringLiteral("\" ") + station + QStringLiteral(" \""));
    EXPECT_EQ(Paths(), (QStringList{radio, station}));
    EXPECT_EQ(DisplayNames(),
              (QStringList{QStringLiteral("radio.mp3"), QStringLiteral("Radio.Example")}));
    // A stream is no playlist: nothing is recorded.
    EXPECT_FALSE(settings.Has(kTitle, QStringLiteral("Last List")));
    EXPECT_FALSE(form->mnuFileMRU[1]->Visible());
    EXPECT_FALSE(form->IsSaved);

    boxes.Answer(MsgResult::No); // not saved at the end

    ASSERT_TRUE(form->UnloadForm());
    form = NewForm();
    form->Form_Load(QStringList{radio, song, station});
    EXPECT_EQ(Paths(), (QStringList{radio, song, station}));
}

TEST_F(AddingFiles, AnAudioFileHandedOverIsAppendedAsOneEntry)
{
    const QString song = MakeFile(QStringLiteral("Caf\u00e9 song.flac"));
    const QString list = WritePlaylist(QStringLiteral("sent.m3u8"), "/m/sent.mp3\n");
    settings.Set(kTitle, QStringLiteral("Last List"), QStringLiteral("/earlier.ply"));

    form->LinkExecute(QStringLiteral("\"") + song + QStringLiteral("\""));
    EXPECT_EQ(Paths(), QStringList{song});
    EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("Caf\u00e9 song.flac")});
    // An audio file is no playlist: nothing is recorded.
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), QStringLiteral("/earlier.ply"));
    EXPECT_FALSE(form->mnuFileMRU[1]->Visible());
    // Handed to an empty list: an edit, and Play can start it at once.
    EXPECT_FALSE(form->IsSaved);
    EXPECT_TRUE(form->PlayMenu->Enabled());

    form->LinkExecute(QStringLiteral("\"") + list + QStringLiteral("\""));
    EXPECT_EQ(Paths(), (QStringList{song, QStringLiteral("/m/sent.mp3")}));
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), list);
}

TEST_F(AddingFiles, TheCommandLineOpensEveryFileItNamesInOrder)
{
    const QString a = MakeFile(QStringLiteral("a.ogg"));
    const QString b = MakeFile(QStringLiteral("b.mp3"));
    const QString list = WritePlaylist(QStringLiteral("list.pls"), "[playlist]\nFile1=/m/c.wv\n");
    const QString spaced = MakeFile(QStringLiteral("with blanks.ply"));

    // Missing files are left out; quotes come off each argument.
    EXPECT_EQ(frmMain::HandedFiles({a, QStringLiteral("\"") + list + QStringLiteral("\""),
                                    dir.filePath(QStringLiteral("missing.mp3")), b}),
              (QStringList{a, list, b}));
    EXPECT_EQ(frmMain::HandedFiles({}), QStringList());
    // A path with blanks typed without quotes comes cut at the blanks.
    EXPECT_EQ(
        frmMain::HandedFiles({dir.filePath(QStringLiteral("with")), QStringLiteral("blanks.ply")}),
        QStringList{spaced});
    // A relative path is made absolute before anything stores it.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QStringList relative = frmMain::HandedFiles({QStringLiteral("./list.pls")});
    QDir::setCurrent(previous);
    EXPECT_EQ(relative, QStringList{list});

    ASSERT_TRUE(form->UnloadForm());
    form = NewForm();
    form->Form_Load(QStringList{a, list, b});
    EXPECT_EQ(Paths(), (QStringList{a, QStringLiteral("/m/c.wv"), b}));
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), list);
}

TEST_F(AddingFiles, ARequestFromALaterStartAppendsAnExistingPlaylist)
{
    const QString list = WritePlaylist(QStringLiteral("sent.ply"), "/m/sent.mp3\r\n");
    QSignalSpy front(form.get(), &Form::frontRequested);
    form->SetWindowState(Form::WindowStateKind::Minimized);

    form->LinkExecute(QStringLiteral("\"") + list + QStringLiteral("\""));
    EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
    EXPECT_EQ(front.count(), 1);
    EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("sent.mp3")});
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), list);
    EXPECT_TRUE(form->IsSaved);

    // An empty request or a missing file only brings the window up: each on
    // its own, from a minimised window.
    for (const QString &request : {QString(), QStringLiteral("\"/no/such/list.ply\"")}) {
        SCOPED_TRACE(request.toStdString());
        form->SetWindowState(Form::WindowStateKind::Minimized);
        front.clear();
        form->LinkExecute(request);
        EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
        EXPECT_EQ(front.count(), 1);
        EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("sent.mp3")});
        EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Last List")), list);
        EXPECT_TRUE(form->IsSaved);
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST_F(AddingFiles, TheHookAnswersTheMinimumSizeOnlyWhileInstalled)
{
    Subclassbas2::WindowMessage minMax;
    minMax.Message = Subclassbas2::WindowMessage::GetMinMaxInfo;
    EXPECT_TRUE(Subclassbas2::MainWndProc(*form, minMax));
    EXPECT_EQ(minMax.MinTrackWidth, 310);
    EXPECT_EQ(minMax.MinTrackHeight, 250);
    EXPECT_TRUE(form->AcceptDrops());

    ASSERT_TRUE(form->UnloadForm());
    EXPECT_FALSE(Subclassbas2::IsHooked());
    EXPECT_FALSE(form->AcceptDrops());
    Subclassbas2::WindowMessage drop;
    drop.Message = Subclassbas2::WindowMessage::DropFiles;
    drop.Files = {MakeFile(QStringLiteral("late.mp3"))};
    EXPECT_FALSE(Subclassbas2::MainWndProc(*form, drop));
    EXPECT_EQ(form->List1->ListCount(), 0);
}

} // namespace

TEST_F(AddingFiles, ANameWithALineBreakIsRefusedByNameWhicheverWayItComes)
{
    // Saved, such a name would come back as two entries.
    const QString broken = MakeFile(QStringLiteral("Folder/two\nlines.mp3"));
    const QString returned = MakeFile(QStringLiteral("Folder/carriage\rreturn.wav"));
    const QString fine = MakeFile(QStringLiteral("Folder/fine.mp3"));
    const QString shown = QStringLiteral("two\u23CElines.mp3");
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"add",
         [&] {
             dialogs.AnswerOpen(QStringList{broken, fine}), form->AddMenu->Click();
         }},
        {"drop", [&] { Drop({dir.filePath(QStringLiteral("Folder"))}); }},
        {"hand over", [&] { form->OpenHandedFile(broken), form->OpenHandedFile(fine); }},
    };
    for (const auto &[way, action] : ways) {
        SCOPED_TRACE(way);
        form->List1->Clear();
        form->List2->Clear();
        boxes.Clear();
        action();
        for (const QString &path : Paths())
            EXPECT_FALSE(path.contains(u'\n') || path.contains(u'\r')) << path.toStdString();
        EXPECT_TRUE(Paths().contains(fine));
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_TRUE(boxes.Shown().front().Text.startsWith(
            QStringLiteral("These files were not added: a playlist cannot keep a name with a "
                           "line break in it")));
        EXPECT_TRUE(boxes.Shown().front().Text.contains(shown));
        // A dropped folder's file with a carriage return is named too.
        if (std::string_view(way) == "drop") {
            EXPECT_TRUE(
                boxes.Shown().front().Text.contains(QStringLiteral("carriage\u23CEreturn.wav")));
        }
    }
}
