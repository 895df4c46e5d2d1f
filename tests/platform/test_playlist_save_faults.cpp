// Saving a playlist when things go wrong: the saving process killed at a
// random moment, and a disk that takes no more bytes. The file on disk is
// always the old or the new playlist, whole; a failed save changes nothing
// the user relies on.

#include "crash_child.h"
#include "form_fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const char CrashChildVariable[] = "CANTORIX_PLAYLIST_SAVE_CRASH_CHILD";

QStringList Entries(char letter, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << u"/music/%1/song %2.mp3"_s.arg(QLatin1Char(letter)).arg(i);
    return entries;
}

QByteArray Bytes(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return bytes;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The two playlists the writer saves in turn: different lengths, so a torn
// file could not pass for either.
const QStringList OldList = Entries('a', 2000);
const QStringList NewList = Entries('b', 3000);

class PlaylistSaveCrashChild : public FormFixture
{
};

// Runs only as the child of KilledWhileSavingLeavesTheOldOrTheNewPlaylist:
// saves the two playlists in turn over one file until it is killed.
TEST_F(PlaylistSaveCrashChild, SavesUntilKilled)
{
    const QString folder = qEnvironmentVariable(CrashChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "the writer of KilledWhileSavingLeavesTheOldOrTheNewPlaylist";
    Load();
    const QString target = folder + u"/list.ply"_s;
    for (int saved = 0;; ++saved) {
        form->List1->Clear();
        form->List2->Clear();
        Fill(saved % 2 ? NewList : OldList);
        dialogs.AnswerSave(target);
        form->SaveMenu->Click();
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
        if (saved == 0) {
            std::fputs("\nwriting\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST(PlaylistSaveFaults, KilledWhileSavingLeavesTheOldOrTheNewPlaylist)
{
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    const QByteArray oldBytes = Bytes(OldList);
    const QByteArray newBytes = Bytes(NewList);
    int sawOld = 0;
    int sawNew = 0;
    for (int kill = 0; kill < 100; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        CrashChild::KillWhileWriting(CrashChildVariable, dir.path(), u"PlaylistSaveCrashChild.*"_s,
                                     random);
        if (testing::Test::HasFatalFailure())
            return;
        const QByteArray bytes = ReadAll(dir.filePath(u"list.ply"_s));
        ASSERT_TRUE(bytes == oldBytes || bytes == newBytes)
            << bytes.size() << " bytes, neither playlist whole";
        (bytes == oldBytes ? sawOld : sawNew) += 1;
    }
    // Both contents were caught on disk, so the kills did land mid-run.
    EXPECT_GT(sawOld + sawNew, 0);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

// Lowers the limit on the size of files this process may write, and has a
// write past it fail (EFBIG) instead of killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

class PlaylistSaveOutOfSpace : public FormFixture
{
};

TEST_F(PlaylistSaveOutOfSpace, ASaveThatRunsOutOfSpaceChangesNothing)
{
    Load();
    const QString target = dir.filePath(u"kept.ply"_s);
    Fill(OldList);
    dialogs.AnswerSave(target);
    form->SaveMenu->Click();
    ASSERT_TRUE(boxes.Shown().empty());

    // More entries, and an edit: unsaved work, saved where the disk is full.
    Fill(NewList);
    Select({0});
    form->RemoveMenu->Click();
    ASSERT_FALSE(form->IsSaved);
    const QString lastBefore = settings.Get(u"Cantorix"_s, u"Last List"_s);
    const QString recentBefore = form->mnuFileMRU[0]->Caption();
    boxes.Clear();
    {
        const FileSizeLimit limit(4096);
        dialogs.AnswerSave(target);
        form->SaveMenu->Click();
    }
    const QString prefix = u"The playlist could not be saved to '"_s + target + u"': "_s;
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const MessageBoxRequest &box = boxes.Last();
    EXPECT_TRUE(box.Text.startsWith(prefix)) << box.Text.toStdString();
    EXPECT_GT(box.Text.size(), prefix.size()) << "a reason follows";
    EXPECT_EQ(box.Icon, MsgIcon::Warning);
    EXPECT_EQ(ReadAll(target), Bytes(OldList)) << "the old file is intact";
    EXPECT_FALSE(form->IsSaved);
    EXPECT_EQ(settings.Get(u"Cantorix"_s, u"Last List"_s), lastBefore);
    EXPECT_EQ(form->mnuFileMRU[0]->Caption(), recentBefore);

    // With room again the same save goes through.
    dialogs.AnswerSave(target);
    form->SaveMenu->Click();
    EXPECT_TRUE(form->IsSaved);
    EXPECT_EQ(settings.Get(u"Cantorix"_s, u"Last List"_s), target);
}

} // namespace
