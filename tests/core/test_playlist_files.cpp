// Playlist files: Save, Open and New, the IsSaved flag and the three save
// questions, reading a file into the lists, and the last playlist at start-up.

#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = QStringLiteral("Cantorix");
const QString kLastList = QStringLiteral("Last List");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class PlaylistFiles : public FormFixture
{
protected:
    void SetUp() override { Load(); }

    QString RecentCaption(int index) const
    {
        MenuItem *item = form->mnuFileMRU[static_cast<size_t>(index)];
        return item->Visible() ? item->Caption() : QString();
    }
};

TEST_F(PlaylistFiles, SaveWritesEveryPathWithCrLfAndRecordsTheFile)
{
    Fill({QStringLiteral("/m/a.mp3"), QStringLiteral("C:\\Music\\b.wav"),
          QString::fromUtf8("/m/\u00e9t\u00e9.mp3")});
    form->RemoveMenu->Click(); // nothing selected: an edit all the same
    ASSERT_FALSE(form->IsSaved);
    const QString target = dir.filePath(QStringLiteral("saved.ply"));
    dialogs.AnswerSave(target);

    form->SaveMenu->Click();

    EXPECT_EQ(ReadAll(target),
              QByteArray("/m/a.mp3\r\nC:\\Music\\b.wav\r\n/m/\xc3\xa9t\xc3\xa9.mp3\r\n"));
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(settings.Get(kTitle, kLastList), target);
    EXPECT_EQ(RecentCaption(1), QStringLiteral("&1. ") + target);
    EXPECT_EQ(form->mnuFileMRU[1]->Tag(), QStringLiteral("File length: 40"));
    ASSERT_EQ(dialogs.SaveRequests().size(), 1u);

    // An empty playlist is an empty file; an existing file is replaced.
    form->NewMenu->Click();
    dialogs.AnswerSave(target);
    form->SaveMenu->Click();
    EXPECT_EQ(ReadAll(target), QByteArray());
    EXPECT_EQ(form->mnuFileMRU[1]->Tag(), QStringLiteral("File length: 0"));
}

TEST_F(PlaylistFiles, SavingAsM3u8WritesM3uThatOpensToTheSameList)
{
    const QStringList entries{QStringLiteral("/m/a.mp3"), QString::fromUtf8("/m/Caf\u00e9.flac"),
                              QString::fromUtf8("/m/\u65e5\u672c/\U0001F600.ogg"),
                              QStringLiteral("C:\\Music\\b.wma"),
                              QStringLiteral("http://radio.example/live.mp3")};
    Fill(entries);
    const QString target = dir.filePath(QStringLiteral("saved.m3u8"));
    dialogs.AnswerSave(target);
    form->SaveMenu->Click();

    const FileDialogRequest &request = dialogs.SaveRequests().back();
    ASSERT_EQ(request.Filters.size(), 2);
    EXPECT_EQ(request.Filters[0].Description, u"Cantorix Playlist"_s);
    EXPECT_EQ(request.Filters[1].Description, u"M3U Playlist"_s);
    EXPECT_EQ(request.Filters[1].Patterns, (QStringList{u"*.m3u8"_s, u"*.m3u"_s}));
    const QByteArray written = ReadAll(target);
    EXPECT_TRUE(written.startsWith("#EXTM3U\n/m/a.mp3\n/m/Caf\xc3\xa9.flac\n")) << written.data();
    EXPECT_FALSE(written.contains('\r'));
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(settings.Get(kTitle, kLastList), target);
    EXPECT_EQ(form->mnuFileMRU[1]->Tag(),
              QStringLiteral("File length: ") + QString::number(written.size()));

    form->NewMenu->Click();
    dialogs.AnswerOpen(QStringList{target});
    form->LoadMenu->Click();
    EXPECT_EQ(Paths(), entries);
    EXPECT_EQ(DisplayNames().at(2), QString::fromUtf8("\U0001F600.ogg"));
}

TEST_F(PlaylistFiles, RelativeEntriesOfAPlyNameTheSameFilesWhenSavedAsM3u)
{
    // Kept as written in the list and in a .ply; an M3U elsewhere would read
    // them against its own folder, so it gets the files they name.
    QDir(dir.path()).mkpath(u"Lists/Sub"_s);
    const QString lists = dir.filePath(u"Lists"_s);
    const QString ply =
        WritePlaylist(u"Lists/mix.ply"_s, "../Music/a.mp3\r\n/m/b.mp3\r\nSub\\c.wav\r\nd.ogg\r\n");
    dialogs.AnswerOpen(QStringList{ply});
    form->LoadMenu->Click();
    ASSERT_EQ(Paths(),
              (QStringList{u"../Music/a.mp3"_s, u"/m/b.mp3"_s, u"Sub\\c.wav"_s, u"d.ogg"_s}));
    // Entries that move, go or come keep to their own folder.
    Select({3});
    form->MoveUpMenu->Click();
    Select({0});
    form->RemoveMenu->Click();
    form->OpenHandedFile(MakeFile(u"e.mp3"_s));

    const QString m3u = dir.filePath(u"Elsewhere/mix.m3u8"_s);
    QDir(dir.path()).mkpath(u"Elsewhere"_s);
    dialogs.AnswerSave(m3u);
    form->SaveMenu->Click();
    EXPECT_EQ(ReadAll(m3u), (u"#EXTM3U\n/m/b.mp3\n"_s + lists + u"/d.ogg\n"_s + lists +
                             u"/Sub/c.wav\n"_s + dir.filePath(u"e.mp3"_s) + u"\n"_s)
                                .toUtf8());

    const QString copy = dir.filePath(u"Elsewhere/mix.ply"_s);
    dialogs.AnswerSave(copy);
    form->SaveMenu->Click();
    EXPECT_EQ(
        ReadAll(copy),
        (u"/m/b.mp3\r\nd.ogg\r\nSub\\c.wav\r\n"_s + dir.filePath(u"e.mp3"_s) + u"\r\n"_s).toUtf8());
}

TEST_F(PlaylistFiles, StreamsAreSavedAsWrittenAndComeBackInEveryFormat)
{
    const QStringList entries{QStringLiteral("http://127.0.0.1:9/live/../radio.mp3?sid=1&x=%C3%A9"),
                              QStringLiteral("/m/a.mp3"),
                              QStringLiteral("HTTPS://listener@Radio.Example:8443"),
                              QStringLiteral("http://[::1]:8000/#top")};
    const QStringList names{QStringLiteral("radio.mp3?sid=1&x=%C3%A9"), QStringLiteral("a.mp3"),
                            QStringLiteral("Radio.Example"), QStringLiteral("#top")};
    for (const QString &name : {u"streams.ply"_s, u"streams.m3u8"_s, u"streams.m3u"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = dir.filePath(name);
        Fill(entries);
        dialogs.AnswerSave(target);
        form->SaveMenu->Click();
        ASSERT_EQ(settings.Get(kTitle, kLastList), target);

        // Each URL is a line of its own, byte for byte.
        const QList<QByteArray> lines = ReadAll(target).replace("\r\n", "\n").split('\n');
        for (const QString &entry : entries)
            EXPECT_TRUE(lines.contains(entry.toUtf8())) << entry.toStdString();

        form->NewMenu->Click();
        dialogs.AnswerOpen(QStringList{target});
        form->LoadMenu->Click();
        EXPECT_EQ(Paths(), entries);
        EXPECT_EQ(DisplayNames(), names);
        form->NewMenu->Click();
    }
}

TEST_F(PlaylistFiles, AFailedOrCancelledSaveChangesNothing)
{
    Fill({QStringLiteral("/m/a.mp3")});
    form->IsSaved = false;
    settings.Set(kTitle, kLastList, QStringLiteral("/old.ply"));
    const QString recent = form->mnuFileMRU[1]->Caption();

    dialogs.AnswerSave(std::nullopt);
    form->SaveMenu->Click();
    EXPECT_TRUE(boxes.Shown().empty());

    // A folder where the file should go, and a folder that does not exist.
    QDir(dir.path()).mkdir(QStringLiteral("taken.ply"));
    for (const QString &target : {dir.filePath(QStringLiteral("taken.ply")),
                                  dir.filePath(QStringLiteral("no/such/folder/list.ply"))}) {
        SCOPED_TRACE(target.toStdString());
        boxes.Clear();
        dialogs.AnswerSave(target);
        form->SaveMenu->Click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(
            boxes.Last().Text.startsWith(QStringLiteral("The playlist could not be saved to '") +
                                         target + QStringLiteral("': ")));
        EXPECT_GT(boxes.Last().Text.size(), 40 + target.size());
        EXPECT_EQ(boxes.Last().Icon, MsgIcon::Warning);
        EXPECT_EQ(boxes.Last().Buttons, MsgButtons::Ok);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.ply"))).isDir());
    EXPECT_FALSE(form->IsSaved);
    EXPECT_EQ(settings.Get(kTitle, kLastList), QStringLiteral("/old.ply"));
    EXPECT_EQ(form->mnuFileMRU[1]->Caption(), recent);
    EXPECT_FALSE(form->mnuFileMRU[2]->Visible());
}

TEST_F(PlaylistFiles, IsSavedFollowsEditsAndAppendsButNotReadsOrDeselecting)
{
    const QString song = MakeFile(QStringLiteral("a.mp3"));
    const QString list = WritePlaylist(QStringLiteral("l.ply"), song.toUtf8() + "\r\n");
    const auto drop = [&](const QStringList &files) {
        Subclassbas2::WindowMessage message;
        message.Message = Subclassbas2::WindowMessage::DropFiles;
        message.Files = files;
        Subclassbas2::MainWndProc(*form, message);
    };
    // A playlist dropped on an empty, saved list is as good as opened.
    form->IsSaved = true;
    drop({list});
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(form->List1->ListCount(), 1);

    const std::pair<const char *, std::function<void()>> unchanged[] = {
        {"read a playlist", [&] { form->ListReader().ReadFileToList(*form->List2, list); }},
        {"deselect all", [&] { form->DeselectMenu->Click(); }},
    };
    for (const bool before : {true, false}) {
        for (const auto &[what, action] : unchanged) {
            SCOPED_TRACE(what);
            form->IsSaved = before;
            action();
            EXPECT_EQ(form->IsSaved, before);
        }
    }
    EXPECT_EQ(form->List1->ListCount(), 3);

    const std::pair<const char *, std::function<void()>> edits[] = {
        {"drop a file", [&] { drop({song}); }},
        {"drop a playlist on a list with entries", [&] { drop({list}); }},
        {"hand over a file", [&] { form->OpenHandedFile(song); }},
        {"remove", [&] { form->RemoveMenu->Click(); }},
        {"move up", [&] { Select({0}), form->MoveUpMenu->Click(); }},
        {"move down", [&] { Select({0}), form->MoveDownMenu->Click(); }},
        {"remove invalid", [&] { form->mnuRemoveDeadFiles->Click(); }},
        {"add", [&] { dialogs.AnswerOpen(QStringList{song}), form->AddMenu->Click(); }},
    };
    for (const auto &[what, action] : edits) {
        SCOPED_TRACE(what);
        form->IsSaved = true;
        action();
        EXPECT_FALSE(form->IsSaved);
    }
}

TEST_F(PlaylistFiles, NewAsksWhenUnsavedEvenWithAnEmptyListThenClears)
{
    form->IsSaved = false;
    boxes.Answer(MsgResult::Yes);
    dialogs.AnswerSave(std::nullopt); // the save dialog is cancelled
    settings.Set(kTitle, kLastList, QStringLiteral("/some.ply"));

    form->NewMenu->Click();

    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("Your playlist is not currently saved.  Would you like to save it "
                             "before proceeding?"));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Information);
    EXPECT_EQ(boxes.Last().Buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes.Last().DefaultButton, 0);
    EXPECT_TRUE(boxes.Last().Foreground);
    EXPECT_EQ(dialogs.SaveRequests().size(), 1u);
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(settings.Get(kTitle, kLastList), QString());

    Fill({QStringLiteral("/m/a.mp3")});
    boxes.Clear();
    form->NewMenu->Click(); // saved: no question
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(form->List1->ListCount(), 0);
    EXPECT_EQ(form->List2->ListCount(), 0);
}

TEST_F(PlaylistFiles, OpenAsksOnlyWithUnsavedEntriesAndAppendsTheFile)
{
    // Every line end counts, a lone LF too; empty lines are skipped.
    const QString list =
        WritePlaylist(QStringLiteral("more.ply"), "/m/c.mp3\r\n\r\n/m/d.mp3\n/m/e.mp3\r\n");
    // An unsaved but empty list: no question.
    form->IsSaved = false;
    dialogs.AnswerOpen(QStringList{list});
    form->LoadMenu->Click();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(DisplayNames(), (QStringList{QStringLiteral("c.mp3"), QStringLiteral("d.mp3"),
                                           QStringLiteral("e.mp3")}));
    EXPECT_EQ(Paths().at(2), QStringLiteral("/m/e.mp3"));
    EXPECT_TRUE(form->PlayMenu->Enabled());
    EXPECT_TRUE(form->PlayTray->Enabled());
    EXPECT_TRUE(form->PlayPop->Enabled());
    EXPECT_FALSE(form->IsSaved);

    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    const FileDialogRequest &request = dialogs.OpenRequests().front();
    EXPECT_EQ(request.Title, QStringLiteral("Load Playlist File..."));
    const QStringList offered{u"*.ply"_s,  u"*.m3u"_s, u"*.m3u8"_s, u"*.pls"_s,
                              u"*.xspf"_s, u"*.asx"_s, u"*.wax"_s};
    ASSERT_EQ(request.Filters.size(), 3);
    EXPECT_EQ(request.Filters[0].Description, u"Supported Playlist Formats"_s);
    EXPECT_EQ(request.Filters[0].Patterns, offered);
    EXPECT_EQ(request.Filters[1].Description, u"Cantorix Playlist"_s);
    EXPECT_EQ(request.Filters[1].Patterns, QStringList{u"*.ply"_s});
    EXPECT_EQ(request.Filters[2].Description, u"Other Playlists"_s);
    EXPECT_EQ(request.Filters[2].Patterns, offered.mid(1));

    // Unsaved entries: the question, and No goes on to append.
    boxes.Answer(MsgResult::No);
    dialogs.AnswerOpen(QStringList{list});
    form->LoadMenu->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral(
                  "Do you wish to save your current playlist configuration before continuing?"));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Question);
    EXPECT_EQ(form->List1->ListCount(), 6);
    EXPECT_EQ(settings.Get(kTitle, kLastList), list);
}

TEST_F(PlaylistFiles, ReadingRecordsTheFileOnlyWhenItCouldBeRead)
{
    const QString empty = WritePlaylist(QStringLiteral("empty.ply"), QByteArray());
    form->ListReader().ReadFileToList(*form->List2, empty);
    EXPECT_EQ(form->List1->ListCount(), 0);
    EXPECT_EQ(settings.Get(kTitle, kLastList), empty);
    EXPECT_EQ(form->mnuFileMRU[1]->Caption(), QStringLiteral("&1. ") + empty);

    for (const QString &bad :
         {dir.filePath(QStringLiteral("missing.ply")), dir.path(), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(bad.toStdString());
        form->ListReader().ReadFileToList(*form->List2, bad);
        EXPECT_EQ(settings.Get(kTitle, kLastList), empty);
        EXPECT_EQ(form->mnuFileMRU[1]->Caption(), QStringLiteral("&1. ") + empty);
        EXPECT_FALSE(form->mnuFileMRU[2]->Visible());
    }
}

TEST_F(PlaylistFiles, TheLastPlaylistComesBackWhenAutoLoadIsOn)
{
    const QString last = WritePlaylist(QStringLiteral("last.ply"), "/m/a.mp3\r\n");
    const QString given = WritePlaylist(QStringLiteral("given.ply"), "/m/b.mp3\r\n");
    settings.Set(kTitle, kLastList, last);

    Restart(given);
    EXPECT_EQ(DisplayNames(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    EXPECT_EQ(settings.Get(kTitle, kLastList), given);
    EXPECT_EQ(form->mnuFileMRU[1]->Caption(), QStringLiteral("&1. ") + given);
    // The given list joined the last one: the list is no longer a saved one.
    EXPECT_FALSE(form->IsSaved);

    form->AutoLoadMenu->Click(); // written at exit
    Restart();
    EXPECT_FALSE(form->AutoLoadMenu->Checked());
    EXPECT_EQ(form->List1->ListCount(), 0);

    // A last list that has gone: an empty list, no message, and the command
    // line still loads.
    form->AutoLoadMenu->Click();
    ASSERT_TRUE(form->UnloadForm());
    settings.Set(kTitle, kLastList, dir.filePath(QStringLiteral("gone.ply")));
    // Started by hand: Restart() forgets the boxes the start showed.
    boxes.Clear();
    form = NewForm();
    form->Form_Load(given);
    EXPECT_TRUE(form->AutoLoadMenu->Checked());
    EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("b.mp3")});
    EXPECT_TRUE(boxes.Shown().empty());
}

class ExitQuestion : public PlaylistFiles
{
};

TEST_F(ExitQuestion, AsksOnlyForUnsavedEntriesAndCancelKeepsTheWindowWhole)
{
    Fill({QStringLiteral("/m/a.mp3")});
    form->RemoveMenu->Click();
    ASSERT_FALSE(form->IsSaved);
    boxes.Answer(MsgResult::Cancel);
    settings.ClearWrites();

    EXPECT_FALSE(form->UnloadForm());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(
        boxes.Last().Text,
        QStringLiteral("Do you wish to save your current playlist configuration before exiting?"));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Question);
    EXPECT_EQ(boxes.Last().Buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(boxes.Last().DefaultButton, 0);
    EXPECT_TRUE(boxes.Last().Foreground);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_EQ(form->List1->ListCount(), 1);
    // The options were written before the question; the window takes drops again.
    EXPECT_EQ(settings.Writes().size(), 6);
    EXPECT_TRUE(form->AcceptDrops());
    EXPECT_TRUE(Subclassbas2::IsHooked());

    // Yes saves, and the program ends even when the save dialog is cancelled.
    boxes.Answer(MsgResult::Yes);
    dialogs.AnswerSave(std::nullopt);
    EXPECT_TRUE(form->UnloadForm());
    EXPECT_EQ(dialogs.SaveRequests().size(), 1u);
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(ExitQuestion, ASaveThatFailsAtExitKeepsTheWindowAndTheEdits)
{
    Fill({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")});
    form->IsSaved = false;
    const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/list.ply"));
    boxes.Answer(MsgResult::Yes);
    dialogs.AnswerSave(unwritable);

    EXPECT_FALSE(form->UnloadForm());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.Last().Text.startsWith(QStringLiteral("The playlist could not be saved")));
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->IsSaved);
    EXPECT_EQ(form->List2->ListCount(), 2);
    EXPECT_TRUE(form->AcceptDrops());

    // Saved elsewhere on the next try, the program ends.
    const QString writable = dir.filePath(QStringLiteral("list.ply"));
    boxes.Answer(MsgResult::Yes);
    dialogs.AnswerSave(writable);
    EXPECT_TRUE(form->UnloadForm());
    EXPECT_TRUE(QFileInfo::exists(writable));
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(ExitQuestion, NoQuestionForASavedOrEmptyList)
{
    form->IsSaved = false; // but the list is empty
    EXPECT_TRUE(form->UnloadForm());
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
