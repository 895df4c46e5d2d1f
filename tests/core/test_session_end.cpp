// The end of the desktop session or a signal to end: with the session
// manager's leave to ask, the window closes as at Exit; without it, nothing
// is asked and nothing the user made is lost.

#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QFile>

namespace {

const QString kLastList = QStringLiteral("Last List");
const QString kSaveAtExit =
    QStringLiteral("Do you wish to save your current playlist configuration before exiting?");

class SessionEnd : public FormFixture
{
protected:
    void SetUp() override { Fresh(); }
    // A first start: no settings from an earlier round.
    void Fresh()
    {
        form.reset();
        settings = FakeSettingsStore();
        form = NewForm();
        Load();
        form->RecoveryFolder = dir.filePath(QStringLiteral("state/cantorix"));
    }
    QString Recovery() const { return form->RecoveryListPath(); }
    QByteArray RecoveryBytes() const
    {
        QFile file(Recovery());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString LastList() const { return settings.Get(QStringLiteral("Cantorix"), kLastList); }

    const QStringList list{QStringLiteral("/m/one.mp3"), QStringLiteral("/m/two.wav")};
};

TEST_F(SessionEnd, WithoutAskingStopsTheRunKeepsTheOptionsAndTheUnsavedList)
{
    Fill(list);
    form->IsSaved = false;
    form->LoopMenu->Click(); // an option changed since the start
    form->mnuRandomPlay->Click();
    form->mnuSendTray_Click(); // also written at once; the tray icon shows below
    form->PlayMenu->Click();
    ASSERT_TRUE(form->IsPlaying);
    form->MinTrayMenu->Click();
    ASSERT_TRUE(tray.IconShown());
    boxes.Clear();

    EXPECT_TRUE(form->EndSession(false));

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Stopped);
    EXPECT_FALSE(tray.IconShown());
    EXPECT_TRUE(hotKeys.Watched().empty());
    EXPECT_EQ(settings.Get(QStringLiteral("Audio Playlist"), QStringLiteral("Loop")),
              QStringLiteral("True"));
    EXPECT_EQ(settings.Get(QStringLiteral("Cantorix"), QStringLiteral("Randomize")),
              QStringLiteral("True"));
    EXPECT_EQ(RecoveryBytes(), QByteArray("/m/one.mp3\r\n/m/two.wav\r\n"));
    EXPECT_EQ(LastList(), Recovery());
    EXPECT_TRUE(Recovery().endsWith(QStringLiteral("/state/cantorix/Recovered Playlist.ply")));

    // The next start takes the list back as its last list, and nothing plays.
    const qsizetype started = player.Started().size();
    Restart();
    EXPECT_EQ(Paths(), list);
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(player.Started().size(), started);
}

TEST_F(SessionEnd, KeepsNoRecoveryFileWhenNothingIsUnsaved)
{
    const QString saved = WritePlaylist(QStringLiteral("saved.ply"), "/m/one.mp3\r\n");
    const struct
    {
        const char *what;
        QStringList entries;
        bool isSaved;
    } cases[] = {
        {"a saved list", list, true},
        {"an empty list after edits", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Fill(c.entries);
        settings.Set(QStringLiteral("Cantorix"), kLastList, saved);
        form->IsSaved = c.isSaved;
        boxes.Clear();

        EXPECT_TRUE(form->EndSession(false));
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(QFile::exists(Recovery()));
        EXPECT_EQ(LastList(), saved);
    }
}

TEST_F(SessionEnd, AnUnwritableRecoveryFolderLeavesTheLastListAsItWas)
{
    // A file where the folder should be.
    const QString blocker = MakeFile(QStringLiteral("blocked"));
    form->RecoveryFolder = blocker + QStringLiteral("/cantorix");
    Fill(list);
    settings.Set(QStringLiteral("Cantorix"), kLastList, QStringLiteral("/lists/before.ply"));
    form->IsSaved = false;

    EXPECT_TRUE(form->EndSession(false));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(LastList(), QStringLiteral("/lists/before.ply"));
}

TEST_F(SessionEnd, WithLeaveToAskItClosesAsExitDoes)
{
    Fill(list);
    settings.Set(QStringLiteral("Cantorix"), kLastList, QStringLiteral("/lists/before.ply"));
    form->IsSaved = false;

    // Cancel keeps the window, which the session manager is then told.
    boxes.Answer(MsgResult::Cancel);
    EXPECT_FALSE(form->EndSession(true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, kSaveAtExit);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_EQ(Paths(), list);

    // No: the user chose to drop the edits, so nothing is kept.
    boxes.Answer(MsgResult::No);
    EXPECT_TRUE(form->EndSession(true));
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(QFile::exists(Recovery()));
    EXPECT_EQ(LastList(), QStringLiteral("/lists/before.ply"));
}

// A signal while a box waits for the user: the end happens at once, and the
// handler that put up the box changes nothing when its box gives way.
TEST_F(SessionEnd, AnEndWhileABoxIsOpenIsNotUndoneByTheHandlerReturning)
{
    const struct
    {
        const char *box;
        std::function<void(frmMain &)> command;
        bool playing;
        int answeredBefore; // boxes the user answered Yes before the end came
    } cases[] = {
        {"quit anyway while playing", [](frmMain &f) { f.ExitMenu->Click(); }, true, 0},
        {"save at exit after quitting the run", [](frmMain &f) { f.ExitMenu->Click(); }, true, 1},
        {"save at exit", [](frmMain &f) { f.ExitMenu->Click(); }, false, 0},
        {"save before New", [](frmMain &f) { f.NewMenu->Click(); }, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        Fresh();
        Fill(list);
        form->IsSaved = false;
        if (c.playing)
            form->PlayMenu->Click();
        ASSERT_EQ(form->IsPlaying, c.playing);
        const qsizetype started = player.Started().size();
        boxes.Clear();
        bool ended = false;
        const auto end = [&] { ended = form->EndSession(false); };
        if (c.answeredBefore > 0)
            boxes.WhileShowing([&] { boxes.WhileShowing(end); });
        else
            boxes.WhileShowing(end);
        for (int i = 0; i < c.answeredBefore; ++i)
            boxes.Answer(MsgResult::Yes);
        boxes.Answer(MsgResult::Cancel); // what a box closed under the user gives

        c.command(*form);

        EXPECT_TRUE(ended);
        EXPECT_EQ(boxes.Shown().size(), static_cast<size_t>(c.answeredBefore) + 1)
            << "no box after the end";
        EXPECT_FALSE(form->IsLoaded());
        EXPECT_FALSE(form->IsPlaying);
        EXPECT_EQ(player.Started().size(), started) << "no run started again";
        EXPECT_FALSE(Subclassbas2::IsHooked());
        EXPECT_FALSE(form->AcceptDrops());
        EXPECT_NE(player.CurrentState(), FakeMediaPlayer::State::Playing);
        EXPECT_EQ(LastList(), Recovery());
        EXPECT_EQ(RecoveryBytes(), QByteArray("/m/one.mp3\r\n/m/two.wav\r\n"));
    }
}

TEST_F(SessionEnd, EndingTwiceOrAfterExitDoesNothingMore)
{
    Fill(list);
    form->IsSaved = false;
    EXPECT_TRUE(form->EndSession(false));
    settings.ClearWrites();
    EXPECT_TRUE(form->EndSession(false));
    EXPECT_TRUE(form->EndSession(true));
    EXPECT_TRUE(settings.Writes().isEmpty());
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
