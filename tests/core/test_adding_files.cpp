// Files coming in: the Add dialog and its remembered folder, files and
// folders dropped on the window, and requests from later starts.

#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QDir>
#include <QSignalSpy>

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
    EXPECT_TRUE(form->IsSaved);
    EXPECT_TRUE(Subclassbas2::DroppedFiles.isEmpty());

    // A run in progress does not stop a drop.
    form->List1->SetEnabled(false);
    Drop({upper});
    EXPECT_EQ(form->List1->ListCount(), 7);
    EXPECT_TRUE(boxes.Shown().empty());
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

    // A missing file or an empty request only brings the window up.
    form->SetWindowState(Form::WindowStateKind::Minimized);
    form->LinkExecute(QString());
    form->LinkExecute(QStringLiteral("\"/no/such/list.ply\""));
    EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
    EXPECT_EQ(front.count(), 3);
    EXPECT_EQ(form->List1->ListCount(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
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
