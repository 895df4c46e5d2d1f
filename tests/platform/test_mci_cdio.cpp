// The libcdio CD audio device: without a drive, on a disc image (which has a
// table of contents but cannot play), and on the machine's drive when it has
// one.

#include "fake_message_boxes.h"
#include "mci_cdio.h"
#include "playback/ccd.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <cdio/cdio.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr uint32_t Tmsf(int track, int minutes, int seconds, int frames = 0)
{
    return uint32_t(track) | uint32_t(minutes) << 8 | uint32_t(seconds) << 16 |
           uint32_t(frames) << 24;
}

bool HasDrive()
{
    char *drive = cdio_get_default_device(nullptr);
    std::free(drive);
    return drive != nullptr;
}

uint32_t OpenCdAudio(MciDevice &mci, MciParams &params, uint32_t flags = 0)
{
    params.DeviceType = u"cdaudio"_s;
    return mci.SendCommand(0, Mci::OPEN, Mci::OPEN_TYPE | Mci::WAIT | flags, params);
}

TEST(MciCdio, WithoutADriveOpenFailsWithANumberAndAText)
{
    if (HasDrive())
        GTEST_SKIP() << "this machine has a CD drive";
    MciCdio mci;
    MciParams open;
    const uint32_t error = OpenCdAudio(mci, open, Mci::OPEN_SHAREABLE);
    EXPECT_EQ(error, Mci::ERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(open.DeviceId, 0u);
    EXPECT_FALSE(mci.ErrorText(error).isEmpty());

    // What the CD object then sends goes to device 0 and fails there.
    MciParams status;
    status.Item = Mci::STATUS_POSITION;
    EXPECT_EQ(mci.SendCommand(0, Mci::STATUS, Mci::STATUS_ITEM, status),
              Mci::ERR_INVALID_DEVICE_ID);
    MciParams close;
    EXPECT_EQ(mci.SendCommand(0, Mci::CLOSE, Mci::WAIT, close), Mci::ERR_INVALID_DEVICE_ID);

    FakeMessageBoxes boxes;
    {
        CCD cd(mci, boxes);
        cd.OpenCD();
        cd.SetTrack(2);
        cd.Play();
        cd.StopCD();
    }
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].Caption, u"OpenCD");
    EXPECT_EQ(boxes.Shown()[0].Text,
              u"Error: 263. "_s + mci.ErrorText(Mci::ERR_INVALID_DEVICE_NAME));
}

TEST(MciCdio, ADeviceThatDoesNotExistDoesNotOpen)
{
    MciCdio mci(u"/nonexistent/cantorix-sr9"_s);
    MciParams open;
    EXPECT_NE(OpenCdAudio(mci, open), 0u);
    EXPECT_EQ(open.DeviceId, 0u);
}

TEST(MciCdio, EveryErrorHasATextThatFitsTheBuffer)
{
    MciCdio mci;
    for (const uint32_t error :
         {Mci::ERR_INVALID_DEVICE_ID, Mci::ERR_HARDWARE, Mci::ERR_DEVICE_NOT_READY,
          Mci::ERR_OUTOFRANGE, Mci::ERR_MUST_USE_SHAREABLE, Mci::ERR_INVALID_DEVICE_NAME,
          Mci::ERR_CANNOT_LOAD_DRIVER, 999u}) {
        SCOPED_TRACE(error);
        const QString text = mci.ErrorText(error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_LE(text.size(), 99);
    }
    EXPECT_NE(mci.ErrorText(Mci::ERR_DEVICE_NOT_READY),
              mci.ErrorText(Mci::ERR_INVALID_DEVICE_NAME));
}

// A disc image of three audio tracks: 0:03.40, 0:02.00 and 0:01.00.
class DiscImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile bin(dir.filePath(u"disc.bin"_s));
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        ASSERT_TRUE(bin.resize(qint64(265 + 150 + 75) * 2352));
        QFile cue(dir.filePath(u"disc.cue"_s));
        ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
        cue.write("FILE \"disc.bin\" BINARY\n"
                  "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 01 00:03:40\n"
                  "  TRACK 03 AUDIO\n    INDEX 01 00:05:40\n");
        cue.close();
        mci = std::make_unique<MciCdio>(cue.fileName());
        MciParams open;
        ASSERT_EQ(OpenCdAudio(*mci, open, Mci::OPEN_SHAREABLE), 0u);
        id = open.DeviceId;
        ASSERT_NE(id, 0u);
    }

    uint32_t Status(uint32_t item, uint32_t &value, uint32_t track = 0)
    {
        MciParams params;
        params.Item = item;
        params.Track = track;
        const uint32_t flags = Mci::STATUS_ITEM | (track != 0 ? Mci::TRACK : 0);
        const uint32_t error = mci->SendCommand(id, Mci::STATUS, flags, params);
        value = params.ReturnValue;
        return error;
    }
    uint32_t Position()
    {
        uint32_t value = 0;
        EXPECT_EQ(Status(Mci::STATUS_POSITION, value), 0u);
        return value;
    }
    uint32_t Play(uint32_t flags, uint32_t from, uint32_t to = 0)
    {
        MciParams params;
        params.From = from;
        params.To = to;
        return mci->SendCommand(id, Mci::PLAY, flags, params);
    }

    QTemporaryDir dir;
    std::unique_ptr<MciCdio> mci;
    uint32_t id = 0;
};

TEST_F(DiscImage, StatusAnswersTheTableOfContentsInTmsfAndMsf)
{
    uint32_t value = 0;
    EXPECT_EQ(Status(Mci::STATUS_NUMBER_OF_TRACKS, value), 0u);
    EXPECT_EQ(value, 3u);
    const uint32_t lengths[] = {0 | 3 << 8 | 40 << 16, 0 | 2 << 8, 0 | 1 << 8};
    for (uint32_t track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(Status(Mci::STATUS_LENGTH, value, track), 0u);
        EXPECT_EQ(value, lengths[track - 1]);
    }
    EXPECT_EQ(Status(Mci::STATUS_LENGTH, value, 4), Mci::ERR_OUTOFRANGE);
    EXPECT_EQ(Status(Mci::STATUS_LENGTH, value), 0u); // the whole disc: 0:06.40
    EXPECT_EQ(value, uint32_t(0 | 6 << 8 | 40 << 16));
    EXPECT_EQ(Position(), Tmsf(1, 0, 0));
}

TEST_F(DiscImage, PlayFromAndToTheSamePlaceOnlyMoves)
{
    EXPECT_EQ(Play(Mci::FROM | Mci::TO, Tmsf(2, 0, 1, 5), Tmsf(2, 0, 1, 5)), 0u);
    EXPECT_EQ(Position(), Tmsf(2, 0, 1, 5));
    EXPECT_EQ(Play(Mci::FROM | Mci::TO, Tmsf(3, 0, 0), Tmsf(3, 0, 0)), 0u);
    EXPECT_EQ(Position(), Tmsf(3, 0, 0));

    const struct
    {
        const char *name;
        uint32_t at;
    } offTheDisc[] = {{"track 0", Tmsf(0, 0, 0)},
                      {"past the last track", Tmsf(4, 0, 0)},
                      {"past the track's end", Tmsf(1, 0, 3, 40)}};
    for (const auto &c : offTheDisc) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Play(Mci::FROM | Mci::TO, c.at, c.at), Mci::ERR_OUTOFRANGE);
        EXPECT_EQ(Position(), Tmsf(3, 0, 0));
    }
    EXPECT_EQ(Play(Mci::FROM | Mci::TO, Tmsf(2, 0, 0), Tmsf(1, 0, 0)), Mci::ERR_OUTOFRANGE);
}

TEST_F(DiscImage, AnImageCannotPlayAndSaysSo)
{
    const uint32_t error = Play(Mci::NOTIFY, 0);
    EXPECT_EQ(error, Mci::ERR_HARDWARE);
    EXPECT_FALSE(mci->ErrorText(error).isEmpty());
    EXPECT_EQ(Position(), Tmsf(1, 0, 0));
    MciParams stop;
    EXPECT_EQ(mci->SendCommand(id, Mci::STOP, Mci::WAIT, stop), 0u);
}

TEST_F(DiscImage, OpenSetAndCloseFollowMciRules)
{
    MciParams format;
    format.TimeFormat = 0; // milliseconds
    EXPECT_EQ(mci->SendCommand(id, Mci::SET, Mci::SET_TIME_FORMAT, format), Mci::ERR_OUTOFRANGE);
    format.TimeFormat = Mci::FORMAT_TMSF;
    EXPECT_EQ(mci->SendCommand(id, Mci::SET, Mci::SET_TIME_FORMAT | Mci::WAIT, format), 0u);

    MciParams exclusive;
    EXPECT_EQ(OpenCdAudio(*mci, exclusive), Mci::ERR_MUST_USE_SHAREABLE);
    MciParams shared;
    ASSERT_EQ(OpenCdAudio(*mci, shared, Mci::OPEN_SHAREABLE), 0u);
    EXPECT_NE(shared.DeviceId, id);
    MciParams other;
    other.DeviceType = u"sequencer"_s;
    EXPECT_EQ(mci->SendCommand(0, Mci::OPEN, Mci::OPEN_TYPE | Mci::OPEN_SHAREABLE, other),
              Mci::ERR_INVALID_DEVICE_NAME);

    MciParams close;
    EXPECT_EQ(mci->SendCommand(id, Mci::CLOSE, Mci::WAIT, close), 0u);
    uint32_t value = 0;
    EXPECT_EQ(Status(Mci::STATUS_NUMBER_OF_TRACKS, value), Mci::ERR_INVALID_DEVICE_ID);
    EXPECT_EQ(mci->SendCommand(shared.DeviceId, Mci::CLOSE, Mci::WAIT, close), 0u);
}

TEST_F(DiscImage, TheCdObjectReadsTracksAndMovesOnIt)
{
    FakeMessageBoxes boxes;
    CCD cd(*mci, boxes);
    cd.OpenCD();
    EXPECT_EQ(cd.Tracks(), (QList<int>{3, 2, 1}));
    cd.SetTrack(3);
    EXPECT_EQ(cd.Track(), 3);
    EXPECT_TRUE(boxes.Shown().empty());

    cd.Play();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Caption, u"Play");
    EXPECT_EQ(boxes.Shown()[0].Text, u"Error: 262. "_s + mci->ErrorText(Mci::ERR_HARDWARE));
}

TEST(MciCdioDrive, OpensTheDriveAndAnswersWithOrWithoutADisc)
{
    if (!HasDrive())
        GTEST_SKIP() << "this machine has no CD drive";
    MciCdio mci;
    MciParams open;
    const uint32_t error = OpenCdAudio(mci, open, Mci::OPEN_SHAREABLE);
    if (error == Mci::ERR_CANNOT_LOAD_DRIVER)
        GTEST_SKIP() << "the CD drive may not be read by this user";
    ASSERT_EQ(error, 0u);
    MciParams count;
    count.Item = Mci::STATUS_NUMBER_OF_TRACKS;
    const uint32_t status = mci.SendCommand(open.DeviceId, Mci::STATUS, Mci::STATUS_ITEM, count);
    EXPECT_TRUE(status == 0 || status == Mci::ERR_DEVICE_NOT_READY) << status;
    if (status == 0) {
        EXPECT_GT(count.ReturnValue, 0u);
    }
    MciParams close;
    EXPECT_EQ(mci.SendCommand(open.DeviceId, Mci::CLOSE, Mci::WAIT, close), 0u);
}

} // namespace
