#pragma once
// The GStreamer media player over a sink that keeps real time, and short tones
// of every playable type to play on it, made once per run.

#include "media_player_gst.h"
#include "player_recorder.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace GstPlayerTest {

inline constexpr double ToneSeconds = 0.5;
// Safety limit only: a file ends after about ToneSeconds.
inline constexpr int EndLimitMs = 15000;
// Long enough for a file to have ended with its end queued, unseen, in
// the event queue.
inline constexpr unsigned long PastTheEndMs = 1500;

// Made once per run, each type in a folder of its own.
TestMedia::Made media(const QString &extension);

#define MEDIA_OR_SKIP(var, extension)                                                              \
    const TestMedia::Made var = media(QStringLiteral(extension));                                  \
    if (!var.missingTool.isEmpty())                                                                \
        GTEST_SKIP() << var.missingTool.toStdString() << " is not installed";                      \
    ASSERT_TRUE(var.error.isEmpty()) << var.error.toStdString()

// Records what reaches the sink as 8 kHz mono 16-bit samples, in real time.
QString recordingSink(const QString &rawPath);

struct Recording
{
    double seconds = 0;
    int peak = 0;
};

Recording readRecording(const QString &rawPath);

class MediaPlayerGstTest : public ::testing::Test
{
protected:
    void SetUp() override { player.SetListener(&recorder); }

    ::testing::AssertionResult open(const QString &path)
    {
        QString error;
        if (!player.SetFileName(path, &error))
            return ::testing::AssertionFailure() << "SetFileName failed: " << error.toStdString();
        if (!error.isEmpty())
            return ::testing::AssertionFailure()
                   << "a reason with success: " << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult play()
    {
        QString error;
        if (!player.Play(&error))
            return ::testing::AssertionFailure() << "Play failed: " << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    bool waitForReport()
    {
        return QTest::qWaitFor([&] { return recorder.heard(); }, EndLimitMs);
    }
    // Gives a second, wrong report the chance to arrive.
    void settle() { QTest::qWait(250); }

    ScopedEnv sink{"CANTORIX_AUDIO_SINK", QStringLiteral("fakesink sync=true")};
    QTemporaryDir scratch;
    Recorder recorder;
    MediaPlayerGst player;
};

} // namespace GstPlayerTest
