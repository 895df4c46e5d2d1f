// What the GStreamer media player leaves behind: no descriptors from earlier
// files and no threads after a stop.

#include "media_player_gst_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <glib.h>

namespace {

using namespace GstPlayerTest;

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

TEST_F(MediaPlayerGstTest, FileAfterFileLeavesNoDescriptorsBehind)
{
    const TestMedia::Made file = media(QStringLiteral("wav"));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    // The first file starts GStreamer itself; count from the second on.
    ASSERT_TRUE(open(file.path));
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    const int before = OpenDescriptors();
    for (int item = 0; item < 12; ++item) {
        recorder.changes.clear();
        ASSERT_TRUE(open(file.path));
        ASSERT_TRUE(play());
        ASSERT_TRUE(waitForReport());
    }
    QTest::qWait(100);
    EXPECT_LE(OpenDescriptors(), before + 1) << "descriptors left by earlier files";
}

// Threads of this process that are not in `before`, with their names.
QStringList ThreadsSince(const QStringList &before)
{
    QStringList started;
    const QStringList now =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : now) {
        if (before.contains(id))
            continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        const QString name = comm.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(comm.readAll()).trimmed()
                                 : QString();
        started << id + u' ' + name;
    }
    return started;
}

TEST_F(MediaPlayerGstTest, AfterStopNoThreadOfThePlayerStaysBehindAndPlayStillWorks)
{
    MEDIA_OR_SKIP(wav, "wav");
    // Earlier files' threads wait half a second in GStreamer's pool before
    // they end; a new pipeline would take them over.
    QTest::qWait(1000);
    const QStringList before =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    ASSERT_FALSE(ThreadsSince(before).isEmpty()) << "no streaming thread to watch";
    player.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadsSince(before).isEmpty(); }, 5000))
        << ThreadsSince(before).join(QStringLiteral(", ")).toStdString();
    // GLib would otherwise keep one for 15 s, waiting to be reused.
    EXPECT_EQ(g_thread_pool_get_num_unused_threads(), 0u);

    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
}

} // namespace
