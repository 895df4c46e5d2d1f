// Whether a sound server answers, as the sound engine asks before choosing
// its sink: against a real PulseAudio of the test's own, running, frozen and
// gone.

#include "gst_setup.h"
#include "pulse_server.h"
#include "sound_server_check.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(SoundServerCheck, AnswersOnlyWhileAServerAnswers)
{
    if (!PulseInstalled())
        GTEST_SKIP() << "pulseaudio and pactl are not installed";
    PulseServer server;
    ASSERT_TRUE(server.start({QStringLiteral("cantorix_null")}));
    const PulseClient client(server);
    // GStreamer's start (a registry rebuild, the first time) is not the
    // question's.
    QString reason;
    ASSERT_TRUE(InitGstreamer(&reason)) << reason.toStdString();
    // How long a question may take: the limit, and slack for a loaded machine.
    const qint64 bound = SoundServerCheck::AnswerLimit.count() + 1500;

    const struct
    {
        const char *what;
        void (*before)(PulseServer &);
        bool answers;
    } cases[] = {
        {"running", [](PulseServer &) {}, true},
        // Last but one: GStreamer's pulsesinks share one connection per
        // server, and the frozen server's stays behind in the question
        // that ran out of time.
        {"frozen", [](PulseServer &s) { s.freeze(); }, false},
        {"gone",
         [](PulseServer &s) {
             s.thaw();
             s.stop();
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.before(server);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(SoundServerCheck::AnswersNow(), c.answers);
        EXPECT_LT(elapsed.elapsed(), bound);
    }
}

} // namespace
