// The CD audio device that plays by digital extraction, on a disc image made
// here (BIN/CUE of three audio tracks), into a fakesink that keeps real time.

#include "audio_output_probe.h"
#include "fake_message_boxes.h"
#include "mci_cdda_gst.h"
#include "mci_test_commands.h"
#include "playback/ccd.h"
#include "pulse_server.h"
#include "qt_printers.h"
#include "scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;
using MciTest::Tmsf;

// Tracks of 0:02.00, 0:02.20 and 0:01.40, in sectors of 1/75 s.
constexpr int kTrackSectors[] = {150, 170, 115};
constexpr int kSectorBytes = 2352;
constexpr int kSamplesPerSector = kSectorBytes / 4;
// Safety limit only: every wait ends after a few seconds of audio.
constexpr int kWaitLimitMs = 15000;

// The sector of a TMSF position on this disc; the lead-out is track 4.
int SectorOf(uint32_t tmsf)
{
    int sector = 0;
    for (uint32_t track = 1; track < (tmsf & 0xFF); ++track)
        sector += kTrackSectors[track - 1];
    return sector + int((tmsf >> 8) & 0xFF) * 75 * 60 + int((tmsf >> 16) & 0xFF) * 75 +
           int(tmsf >> 24);
}

QString Msf(int sector)
{
    return QStringLiteral("%1:%2:%3")
        .arg(sector / 4500, 2, 10, QLatin1Char('0'))
        .arg(sector / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(sector % 75, 2, 10, QLatin1Char('0'));
}

// A tone a track (raw 16-bit stereo little-endian PCM at 44.1 kHz, whole
// sectors) in <folder>/disc.bin, named by <folder>/disc.cue; the cue's path.
QString WriteDiscImage(const QString &folder)
{
    QByteArray pcm;
    QByteArray cue = "FILE \"disc.bin\" BINARY\n";
    int start = 0;
    for (int track = 0; track < 3; ++track) {
        cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2\n")
                   .arg(track + 1, 2, 10, QLatin1Char('0'))
                   .arg(Msf(start))
                   .toLatin1();
        const double step = 2 * std::numbers::pi * 220.0 * (track + 1) / 44100.0;
        const int samples = kTrackSectors[track] * kSamplesPerSector;
        for (int i = 0; i < samples; ++i) {
            const auto value = int16_t(std::lround(8000 * std::sin(step * i)));
            for (int channel = 0; channel < 2; ++channel) {
                pcm += char(value & 0xFF);
                pcm += char((value >> 8) & 0xFF);
            }
        }
        start += kTrackSectors[track];
    }
    QFile bin(folder + u"/disc.bin"_s);
    QFile cueFile(folder + u"/disc.cue"_s);
    if (!bin.open(QIODevice::WriteOnly) || bin.write(pcm) != pcm.size() ||
        !cueFile.open(QIODevice::WriteOnly) || cueFile.write(cue) != cue.size())
        return {};
    return cueFile.fileName();
}

// Descriptors of this process open on path.
int DescriptorsOn(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

QStringList Threads()
{
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Streaming threads of GStreamer's CD sources: GStreamer names each after
// its pad ("cdiocddasrc0:src", cut to 15 characters).
int SourceThreads()
{
    int count = 0;
    for (const QString &id : Threads()) {
        QFile comm(u"/proc/self/task/%1/comm"_s.arg(id));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("cdiocddasrc"))
            ++count;
    }
    return count;
}

// Threads of this process that are not in `before`.
QStringList ThreadsSince(const QStringList &before)
{
    QStringList started;
    for (const QString &id : Threads()) {
        if (!before.contains(id))
            started << id;
    }
    return started;
}

TEST(MciCddaGst, AMissingImageIsNoDrive)
{
    MciCddaGst mci(u"/nonexistent/cantorix/disc.cue"_s);
    MciParams open;
    EXPECT_EQ(MciTest::Open(mci, open), Mci::ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(open.DeviceId, 0u);
    MciParams status;
    status.Item = Mci::STATUS_POSITION;
    EXPECT_EQ(mci.SendCommand(0, Mci::STATUS, Mci::STATUS_ITEM, status),
              Mci::ERR_INVALID_DEVICE_ID);
}

class CddaImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cue = WriteDiscImage(dir.path());
        ASSERT_FALSE(cue.isEmpty());
        bin = dir.filePath(u"disc.bin"_s);
        mci = std::make_unique<MciCddaGst>(cue);
        MciParams open;
        ASSERT_EQ(MciTest::Open(*mci, open, Mci::OPEN_SHAREABLE), 0u);
        id = open.DeviceId;
        ASSERT_NE(id, 0u);
        idleDescriptors = DescriptorsOn(bin);
    }

    uint32_t Status(uint32_t item, uint32_t &value, uint32_t track = 0)
    {
        return MciTest::Status(*mci, id, item, value, track);
    }
    uint32_t Position()
    {
        uint32_t value = 0;
        EXPECT_EQ(Status(Mci::STATUS_POSITION, value), 0u);
        return value;
    }
    uint32_t Mode()
    {
        uint32_t value = 0;
        EXPECT_EQ(Status(Mci::STATUS_MODE, value), 0u);
        return value;
    }
    uint32_t Play(uint32_t flags, uint32_t from = 0, uint32_t to = 0)
    {
        return MciTest::Play(*mci, id, flags, from, to);
    }
    uint32_t Send(uint32_t command, uint32_t flags)
    {
        return MciTest::Send(*mci, id, command, flags);
    }
    // Waits, events flowing, until the disc is past `sector`.
    bool PlaysPast(int sector)
    {
        return QTest::qWaitFor([&] { return SectorOf(Position()) > sector; }, kWaitLimitMs);
    }

    ScopedEnv sink{"CANTORIX_AUDIO_SINK", "fakesink sync=true"};
    QTemporaryDir dir;
    QString cue;
    QString bin;
    std::unique_ptr<MciCddaGst> mci;
    uint32_t id = 0;
    // The image as the open device alone holds it: no pipeline reads it.
    int idleDescriptors = 0;
};

TEST_F(CddaImage, ReadsTheTableOfContents)
{
    uint32_t value = 0;
    EXPECT_EQ(Status(Mci::STATUS_NUMBER_OF_TRACKS, value), 0u);
    EXPECT_EQ(value, 3u);
    const uint32_t lengths[] = {0 | 2 << 8, 0 | 2 << 8 | 20 << 16, 0 | 1 << 8 | 40 << 16};
    for (uint32_t track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(Status(Mci::STATUS_LENGTH, value, track), 0u);
        EXPECT_EQ(value, lengths[track - 1]);
    }
    EXPECT_EQ(Status(Mci::STATUS_LENGTH, value), 0u); // the disc: 435 sectors
    EXPECT_EQ(value, uint32_t(0 | 5 << 8 | 60 << 16));
    EXPECT_EQ(Position(), Tmsf(1, 0, 0));
}

TEST_F(CddaImage, PlaysInRealTimeAndStopsAtTheEnd)
{
    const struct
    {
        const char *name;
        uint32_t flags, from, to;
        std::vector<int> tracksPassed;
        uint32_t end;
    } cases[] = {
        {"to the end of track 2",
         Mci::FROM | Mci::TO,
         Tmsf(2, 0, 1),
         Tmsf(3, 0, 0),
         {2},
         Tmsf(3, 0, 0)},
        {"inside track 2",
         Mci::FROM | Mci::TO,
         Tmsf(2, 0, 0, 30),
         Tmsf(2, 0, 1, 40),
         {2},
         Tmsf(2, 0, 1, 40)},
        {"on to the lead-out", Mci::FROM, Tmsf(2, 0, 1, 37), 0, {2, 3}, Tmsf(4, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Play(c.flags, c.from, c.to), 0u);
        EXPECT_GT(DescriptorsOn(bin), idleDescriptors) << "no pipeline reads the disc";
        EXPECT_EQ(Mode(), Mci::MODE_PLAY);
        std::vector<uint32_t> seen;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                seen.push_back(Position());
                return seen.back() == c.end;
            },
            kWaitLimitMs))
            << "last position " << Qt::hex << seen.back();

        std::vector<int> tracks;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_GE(SectorOf(seen[i]), SectorOf(c.from)) << i;
            if (i > 0) {
                EXPECT_GE(SectorOf(seen[i]), SectorOf(seen[i - 1])) << "went back at " << i;
            }
            const int track = int(seen[i] & 0xFF);
            if (seen[i] != c.end && (tracks.empty() || tracks.back() != track))
                tracks.push_back(track);
        }
        EXPECT_EQ(tracks, c.tracksPassed);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](uint32_t p) {
            return p != c.from && p != c.end;
        })) << "never seen between its start and its end";

        // Over: the disc stays at the end and the pipeline is gone.
        QTest::qWait(200);
        EXPECT_EQ(Position(), c.end);
        EXPECT_EQ(Mode(), Mci::MODE_STOP);
        EXPECT_EQ(DescriptorsOn(bin), idleDescriptors);
    }
}

TEST_F(CddaImage, StopHoldsThePositionAndPlayGoesOnFromThere)
{
    // Earlier plays' streaming threads idle half a second in GStreamer's pool
    // before they end; this play would take them over.
    ASSERT_TRUE(QTest::qWaitFor([] { return SourceThreads() == 0; }, kWaitLimitMs));
    const QStringList before = Threads();
    ASSERT_EQ(Play(Mci::FROM, Tmsf(1, 0, 0)), 0u);
    ASSERT_TRUE(PlaysPast(SectorOf(Tmsf(1, 0, 0, 40))));
    EXPECT_FALSE(ThreadsSince(before).isEmpty()) << "no streaming thread to watch";

    ASSERT_EQ(Send(Mci::STOP, Mci::WAIT), 0u);
    const uint32_t held = Position();
    EXPECT_EQ(Mode(), Mci::MODE_STOP);
    EXPECT_EQ(DescriptorsOn(bin), idleDescriptors);
    QTest::qWait(300);
    EXPECT_EQ(Position(), held);

    // CCD's Play: no FROM, no TO.
    ASSERT_EQ(Play(Mci::NOTIFY), 0u);
    EXPECT_GE(SectorOf(Position()), SectorOf(held));
    ASSERT_TRUE(PlaysPast(SectorOf(held)));
    EXPECT_LT(SectorOf(Position()), SectorOf(held) + 150) << "started again elsewhere";

    ASSERT_EQ(Send(Mci::STOP, Mci::WAIT), 0u);
    ASSERT_EQ(Send(Mci::CLOSE, Mci::WAIT), 0u);
    EXPECT_EQ(DescriptorsOn(bin), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadsSince(before).isEmpty(); }, kWaitLimitMs))
        << ThreadsSince(before).join(u", "_s).toStdString();
}

TEST_F(CddaImage, DoorOpenStopsTheDiscAndRewindsIt)
{
    ASSERT_EQ(Play(Mci::FROM, Tmsf(2, 0, 0)), 0u);
    ASSERT_TRUE(PlaysPast(SectorOf(Tmsf(2, 0, 0, 20))));
    // An image has no door to open; the disc stops all the same.
    EXPECT_EQ(Send(Mci::SET, Mci::SET_DOOR_OPEN), Mci::ERR_HARDWARE);
    EXPECT_EQ(Position(), Tmsf(1, 0, 0));
    EXPECT_EQ(DescriptorsOn(bin), idleDescriptors);
    QTest::qWait(300);
    EXPECT_EQ(Position(), Tmsf(1, 0, 0));
}

TEST_F(CddaImage, APipelineThatCannotStartFailsThePlay)
{
    ScopedEnv broken("CANTORIX_AUDIO_SINK", "nosuchelement-cantorix");
    ASSERT_EQ(Play(Mci::FROM | Mci::TO, Tmsf(2, 0, 0), Tmsf(2, 0, 0)), 0u);
    EXPECT_EQ(Play(Mci::NOTIFY), Mci::ERR_HARDWARE);
    EXPECT_EQ(Position(), Tmsf(2, 0, 0));
    EXPECT_EQ(DescriptorsOn(bin), idleDescriptors);
}

// What the sequencer does with a CD item: open, move to the track, play, and
// poll the track until it moves on.
TEST_F(CddaImage, TheCdObjectPlaysATrackAndSeesTheNextOne)
{
    FakeMessageBoxes boxes;
    CCD cd(*mci, boxes);
    cd.OpenCD();
    EXPECT_EQ(cd.Tracks(), (QList<int>{2, 2, 1}));
    cd.SetTrack(2);
    cd.Play();
    EXPECT_EQ(cd.Track(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cd.Track() != 2; }, kWaitLimitMs));
    EXPECT_EQ(cd.Track(), 3);
    cd.StopCD();
    EXPECT_EQ(cd.Track(), 1);
    EXPECT_EQ(cd.Seconds(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The disc played to a real PulseAudio server of the test's own through the
// program's default sink, while the server or its sink goes away and comes
// back.
class CddaImageOnAServer : public CddaImage
{
protected:
    void SetUp() override
    {
        if (!PulseInstalled())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
        ASSERT_NO_FATAL_FAILURE(CddaImage::SetUp());
        // With no server, autoaudiosink may find a sound card of its own.
        if (AudioOutputProbe::Run().available)
            GTEST_SKIP() << "a sound device answers without the server";
        ASSERT_TRUE(server.start({NullSink}));
    }

    const QString NullSink = u"cantorix_null"_s;
    PulseServer server;
    PulseClient client{server};
    ScopedEnv defaultSink{"CANTORIX_AUDIO_SINK", nullptr};
};

TEST_F(CddaImageOnAServer, TheDiscHoldsItsPlaceWhileTheOutputIsAwayAndGoesOnOnceItIsBack)
{
    const struct
    {
        const char *name;
        bool whilePlaying;
        bool (*end)(PulseServer &);
        bool (*restore)(PulseServer &);
    } cases[] = {
        {"server killed while playing", true, [](PulseServer &s) { return s.stop(), true; },
         [](PulseServer &s) { return s.start({u"cantorix_null"_s}); }},
        {"sink unloaded while playing", true,
         [](PulseServer &s) { return s.unloadSink(u"cantorix_null"_s); },
         [](PulseServer &s) { return s.loadSink(u"cantorix_null"_s); }},
        {"PLAY while the server is away", false, [](PulseServer &s) { return s.stop(), true; },
         [](PulseServer &s) { return s.start({u"cantorix_null"_s}); }},
    };
    const uint32_t from = Tmsf(1, 0, 0);
    const uint32_t end = Tmsf(2, 0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.whilePlaying) {
            ASSERT_EQ(Play(Mci::FROM | Mci::TO, from, end), 0u);
            ASSERT_TRUE(PlaysPast(SectorOf(from) + 20));
            ASSERT_TRUE(c.end(server));
        } else {
            ASSERT_TRUE(c.end(server));
            ASSERT_EQ(Play(Mci::FROM | Mci::TO, from, end), 0u);
        }
        // Away: the disc holds still, short of its end, without an error.
        QTest::qWait(1000);
        const uint32_t held = Position();
        QTest::qWait(500);
        EXPECT_EQ(Position(), held);
        EXPECT_LT(SectorOf(held), SectorOf(end));

        ASSERT_TRUE(c.restore(server));
        uint32_t status = 0;
        uint32_t position = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                status = Status(Mci::STATUS_POSITION, position);
                return status != 0 || position == end;
            },
            kWaitLimitMs));
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(position, end);
        EXPECT_GE(SectorOf(position), SectorOf(held));
    }
}

} // namespace

TEST_F(CddaImage, ADiscThatBecomesUnreadablePartWayStopsThere)
{
    ASSERT_EQ(Play(Mci::FROM, Tmsf(1, 0, 0)), 0u);
    ASSERT_TRUE(PlaysPast(SectorOf(Tmsf(1, 0, 0, 20))));
    // The rest of the image goes from under the reader, as a damaged part of
    // a disc would.
    ASSERT_TRUE(QFile::resize(bin, QFileInfo(bin).size() / 3));
    uint32_t mode = Mci::MODE_PLAY;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The fault itself may be told once, as the drive's error.
            const uint32_t error = Status(Mci::STATUS_MODE, mode);
            return error == 0 && mode == Mci::MODE_STOP;
        },
        kWaitLimitMs));
    const uint32_t at = Position();
    EXPECT_LT(SectorOf(at), SectorOf(Tmsf(4, 0, 0))) << "played on to the end: " << Qt::hex << at;
    EXPECT_EQ(Mode(), Mci::MODE_STOP);
}
