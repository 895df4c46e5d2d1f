// The audio CD object over a simulated drive: opening and reopening, track
// lengths, moving and playing, pause and stop, its failure boxes and the rule
// that shows each failure once per play run.

#include "fake_message_boxes.h"
#include "playback/ccd.h"
#include "qt_printers.h"
#include "simulated_cd_drive.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;
using Msf = SimulatedCdDrive::Msf;
constexpr uint32_t Tmsf(int track, int minutes, int seconds)
{
    return SimulatedCdDrive::Tmsf(track, minutes, seconds);
}

// A disc of 12 tracks; the first is 3:25.40 long.
std::vector<Msf> TwelveTracks()
{
    return {{3, 25, 40}, {4, 0, 0},  {0, 59, 74}, {2, 30, 0}, {1, 0, 1},  {3, 3, 3},
            {5, 10, 20}, {0, 4, 74}, {6, 0, 0},   {2, 2, 2},  {74, 0, 0}, {0, 2, 0}};
}

class CdFixture : public ::testing::Test
{
protected:
    SimulatedCdDrive drive{TwelveTracks()};
    FakeMessageBoxes boxes;
    std::unique_ptr<CCD> cd = std::make_unique<CCD>(drive, boxes);

    // Each box shown as "Caption: Text".
    QStringList Boxes() const
    {
        QStringList shown;
        for (const MessageBoxRequest &box : boxes.Shown())
            shown << box.Caption + u": "_s + box.Text;
        return shown;
    }
    // Plays from the start of a track, as the sequencer starts a CD item.
    void PlayTrack(int16_t track)
    {
        cd->OpenCD();
        cd->SetTrack(track);
        cd->Play();
    }
    static int Seconds(int minutes, int seconds) { return (minutes * 60 + seconds) * 1000; }
};

TEST_F(CdFixture, OpenCDSpeaksMciAndBuildsTracksInWholeSeconds)
{
    cd->OpenCD();

    const auto &sent = drive.Sent();
    ASSERT_EQ(sent.size(), 4u + 12u);
    EXPECT_EQ(sent[0].Command, Mci::OPEN);
    EXPECT_EQ(sent[0].DeviceId, 0u);
    EXPECT_EQ(sent[0].Flags, 0x2102u);
    EXPECT_EQ(sent[0].Params.DeviceType, u"cdaudio");
    const uint32_t id = *drive.OpenDevices().begin();
    const struct
    {
        uint32_t Command, Flags, Value;
    } setUp[] = {{Mci::SET, 0x402, Mci::FORMAT_TMSF},
                 {Mci::SET, 0x400, Mci::FORMAT_TMSF},
                 {Mci::STATUS, 0x100, Mci::STATUS_NUMBER_OF_TRACKS}};
    for (size_t i = 0; i < std::size(setUp); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i + 1].DeviceId, id);
        EXPECT_EQ(sent[i + 1].Command, setUp[i].Command);
        EXPECT_EQ(sent[i + 1].Flags, setUp[i].Flags);
        EXPECT_EQ(setUp[i].Command == Mci::SET ? sent[i + 1].Params.TimeFormat
                                               : sent[i + 1].Params.Item,
                  setUp[i].Value);
    }
    for (uint32_t track = 1; track <= 12; ++track) {
        const auto &length = sent[3 + track];
        EXPECT_EQ(length.Command, Mci::STATUS);
        EXPECT_EQ(length.Flags, 0x110u);
        EXPECT_EQ(length.Params.Item, Mci::STATUS_LENGTH);
        EXPECT_EQ(length.Params.Track, track);
    }

    EXPECT_EQ(cd->Tracks(), (QList<int>{205, 240, 59, 150, 60, 183, 310, 4, 360, 122, 4440, 2}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, OpenCDTwiceStopsRewindsClosesAndReopens)
{
    PlayTrack(3);
    drive.Advance(Seconds(0, 10));
    const uint32_t first = *drive.OpenDevices().begin();
    drive.InsertDisc({{1, 0, 0}, {2, 0, 0}});
    drive.ClearSent();

    cd->OpenCD();

    const auto &sent = drive.Sent();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0].Command, Mci::STOP);
    EXPECT_EQ(sent[0].DeviceId, first);
    // The rewind: only a move, since the disc was stopped first.
    EXPECT_EQ(sent[2].Command, Mci::PLAY);
    EXPECT_EQ(sent[2].Flags, Mci::FROM | Mci::TO);
    EXPECT_EQ(sent[2].Params.From, Tmsf(1, 0, 0));
    EXPECT_EQ(sent[3].Command, Mci::CLOSE);
    EXPECT_EQ(sent[3].DeviceId, first);
    EXPECT_EQ(sent[4].Command, Mci::OPEN);
    ASSERT_EQ(drive.OpenDevices().size(), 1u);
    EXPECT_NE(*drive.OpenDevices().begin(), first);
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(1, 0, 0));
    EXPECT_EQ(cd->Tracks(), (QList<int>{60, 120}));
}

TEST_F(CdFixture, SetTrackThenPlayPlaysFromThatTrackOnThroughTheNext)
{
    PlayTrack(5);

    EXPECT_TRUE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(5, 0, 0));
    drive.Advance(Seconds(0, 59));
    EXPECT_EQ(cd->Track(), 5);
    EXPECT_EQ(cd->Minutes(), 0);
    EXPECT_EQ(cd->Seconds(), 59);
    drive.Advance(Seconds(0, 3)); // track 5 is 1:00.01 long
    EXPECT_EQ(cd->Track(), 6);
    EXPECT_EQ(cd->Seconds(), 1);
    drive.Advance(Seconds(3, 3));
    EXPECT_EQ(cd->Track(), 7);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The sequencer ends a CD item when Track passes the item's track, so a disc
// that stops at its end must read as past its last track.
TEST_F(CdFixture, ADiscPlayedToItsEndReadsAsTheTrackAfterTheLast)
{
    PlayTrack(12);
    drive.Advance(Seconds(0, 1));
    EXPECT_EQ(cd->Track(), 12);
    drive.Advance(Seconds(0, 2));
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(cd->Track(), 13);

    cd->StopCD();
    cd->Play();
    EXPECT_EQ(cd->Track(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, SetTrackKeepsMinuteAndSecondAndPlaysOnOnlyWhilePlaying)
{
    PlayTrack(2);
    drive.Advance(Seconds(1, 30));

    cd->SetTrack(4); // playing: plays on from 4 at 1:30
    EXPECT_TRUE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(4, 1, 30));

    cd->Pause();
    cd->SetTrack(6); // paused: only moves
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(6, 1, 30));

    cd->SetTrack(300); // no such track: stays where it is
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(6, 1, 30));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, PauseThenPlayGoesOnStopThenPlayStartsAtTrackOne)
{
    PlayTrack(3);
    drive.Advance(Seconds(0, 20));

    cd->Pause();
    EXPECT_FALSE(drive.IsPlaying());
    drive.Advance(Seconds(0, 5));
    EXPECT_EQ(cd->Track(), 3);
    EXPECT_EQ(cd->Seconds(), 20);
    cd->Play();
    drive.Advance(Seconds(0, 1));
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(3, 0, 21));

    cd->StopCD();
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(1, 0, 0));
    cd->Play();
    EXPECT_TRUE(drive.IsPlaying());
    drive.Advance(Seconds(0, 2));
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(1, 0, 2));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, AFailedPlayLeavesTheObjectNotPlaying)
{
    cd->OpenCD();
    drive.FailCommand(Mci::PLAY, Mci::ERR_HARDWARE);
    cd->Play();
    EXPECT_EQ(Boxes(), QStringList{u"Play: Error: 262. The drive reported a hardware error."_s});

    drive.FailCommand(Mci::PLAY, 0);
    drive.ClearSent();
    cd->SetTrack(2);
    // Not playing, so the move is a from-to move that does not start the disc.
    ASSERT_FALSE(drive.Sent().empty());
    EXPECT_EQ(drive.Sent().back().Flags, Mci::FROM | Mci::TO);
    EXPECT_FALSE(drive.IsPlaying());
}

TEST_F(CdFixture, CloseCDOnAClosedObjectSendsNothing)
{
    cd->CloseCD();
    EXPECT_TRUE(drive.Sent().empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, StopAndCloseFailuresAreNotReportedAndCloseStillForgetsTheDevice)
{
    cd->StopCD(); // closed: the stop fails against device 0
    PlayTrack(2);
    drive.FailCommand(Mci::STOP, Mci::ERR_HARDWARE);
    drive.FailCommand(Mci::CLOSE, Mci::ERR_HARDWARE);
    cd->Pause();
    cd->StopCD();
    cd->CloseCD();
    EXPECT_TRUE(boxes.Shown().empty());

    drive.ClearSent();
    cd->OpenCD(); // closed, so no stop before the open
    ASSERT_FALSE(drive.Sent().empty());
    EXPECT_EQ(drive.Sent().front().Command, Mci::OPEN);
}

TEST_F(CdFixture, DestroyingTheObjectStopsRewindsAndCloses)
{
    PlayTrack(4);
    cd.reset();
    EXPECT_TRUE(drive.OpenDevices().empty());
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(1, 0, 0));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The calls the sequencer makes for one CD item and its controls, with the
// boxes each case shows. Within one run a failure is shown once, so the
// second position query of SetTrack and the timer's read add no box.
TEST(CdFailures, ShowTheirBoxesAndNeverReachTheCaller)
{
    const QString notReady = u"Error: 276. The device is not ready."_s;
    const QString badId = u"Error: 257. The device id is not one of an open device."_s;
    const struct
    {
        const char *name;
        bool drive;
        QStringList expected;
    } cases[] = {
        // The door opens with no disc, so Eject shows nothing.
        {"no disc",
         true,
         {u"EnumTracks: "_s + notReady, u"GetPosition: "_s + notReady, u"Play: "_s + notReady}},
        // The open failed, so every later command goes to device 0.
        {"no drive",
         false,
         {u"OpenCD: Error: 263. There is no CD audio device on this computer."_s,
          u"GetPosition: "_s + badId, u"Play: "_s + badId, u"Eject: "_s + badId}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdDrive drive;
        if (!c.drive)
            drive.RemoveDrive();
        FakeMessageBoxes boxes;
        {
            CCD cd(drive, boxes);
            cd.OpenCD();
            cd.SetTrack(5);
            cd.Play();
            EXPECT_EQ(cd.Track(), 0);
            cd.Pause();
            cd.Play();
            cd.StopCD();
            cd.Eject();
        }
        QStringList shown;
        for (const MessageBoxRequest &box : boxes.Shown()) {
            shown << box.Caption + u": "_s + box.Text;
            EXPECT_EQ(box.Icon, MsgIcon::None);
            EXPECT_EQ(box.Buttons, MsgButtons::Ok);
            EXPECT_EQ(box.DefaultButton, 0);
            EXPECT_FALSE(box.Foreground);
            EXPECT_FALSE(box.SystemModal);
        }
        EXPECT_EQ(shown, c.expected);
        if (!c.drive) {
            for (const auto &sent : drive.Sent())
                EXPECT_EQ(sent.DeviceId, 0u);
        }
    }
}

TEST_F(CdFixture, EachFailureIsShownOncePerRun)
{
    PlayTrack(1);
    drive.RemoveDisc();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(cd->Track(), 0);
    EXPECT_EQ(Boxes(), QStringList{u"GetPosition: Error: 276. The device is not ready."_s});

    // Another failure of the same routine is new.
    drive.FailCommand(Mci::STATUS, Mci::ERR_HARDWARE);
    cd->Track();
    cd->Track();
    EXPECT_EQ(Boxes().size(), 2);
    EXPECT_EQ(Boxes().last(), u"GetPosition: Error: 262. The drive reported a hardware error.");

    // A new run shows it again, once.
    cd->ResetErrorReports();
    cd->Track();
    cd->Track();
    EXPECT_EQ(Boxes().size(), 3);
    EXPECT_EQ(Boxes().last(), u"GetPosition: Error: 262. The drive reported a hardware error.");
}

TEST_F(CdFixture, ATimerTickWhileTheBoxIsOpenShowsNoSecondBox)
{
    drive.RemoveDisc();
    int nestedTrack = -1;
    boxes.WhileShowing([&] { nestedTrack = cd->Track(); });
    cd->Track();
    EXPECT_EQ(nestedTrack, 0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(CdFixture, PlayThroughStopsAtTheEndOfItsTrackEvenAfterASeek)
{
    cd->OpenCD();
    cd->SetTrack(5);
    cd->PlayThrough(5);
    drive.Advance(Seconds(0, 30));
    cd->SeekInTrack(5, 50);
    EXPECT_TRUE(drive.IsPlaying());
    drive.Advance(Seconds(0, 15)); // track 5 is 1:00.01 long
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(6, 0, 0));
    EXPECT_EQ(cd->Track(), 6);

    // The last track plays to the end of the disc.
    cd->SetTrack(12);
    cd->PlayThrough(12);
    drive.Advance(Seconds(0, 3));
    EXPECT_EQ(cd->Track(), 13);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CdFixture, SecondsIntoTrackAndSeekInTrackMoveWithinTheTrack)
{
    PlayTrack(2);
    drive.Advance(Seconds(1, 5));
    EXPECT_EQ(cd->SecondsIntoTrack(2), 65);
    EXPECT_EQ(cd->SecondsIntoTrack(3), -1);

    // While playing, the disc plays on from the new place.
    cd->SeekInTrack(2, 150);
    EXPECT_EQ(drive.PositionTmsf(), Tmsf(2, 2, 30));
    EXPECT_TRUE(drive.IsPlaying());
    // Paused, it only moves; Play goes on from there.
    cd->Pause();
    cd->SeekInTrack(2, 10);
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(cd->SecondsIntoTrack(2), 10);
    cd->Play();
    EXPECT_TRUE(drive.IsPlaying());
    EXPECT_EQ(cd->SecondsIntoTrack(2), 10);
    // Asked while another routine waits on the drive: the last place known,
    // without a command of its own.
    drive.Advance(Seconds(0, 3));
    int nested = -2;
    drive.WhileWaiting([&] { nested = cd->SecondsIntoTrack(2); });
    cd->Pause();
    EXPECT_EQ(nested, 10);
    EXPECT_EQ(cd->SecondsIntoTrack(2), 13);

    // A place off the disc moves nowhere and shows no box.
    cd->SeekInTrack(2, 60 * 300);
    cd->SeekInTrack(2, -1);
    EXPECT_EQ(cd->SecondsIntoTrack(2), 13);
    EXPECT_TRUE(Boxes().isEmpty());
}

// What a routine called from inside a command's wait does: the device on
// its own thread waits with the event loop running, so a timer tick or a
// user's command may call in. The drive must see the same commands as if
// every call had come after the routine under way, in the order made.
enum class Call
{
    OpenCD,
    CloseCD,
    Play,
    PlayThrough,
    Pause,
    StopCD,
    Eject,
    SetTrack,
    SeekInTrack,
    Track,
    SecondsIntoTrack
};

struct Step
{
    Call call = Call::Play;
    int track = 1;
    int seconds = 0;
};

struct Outer
{
    Step step;
    // Made from inside the wait of the routine's n-th command.
    int during = 0;
    std::vector<Step> nested;
};

bool IsRead(Call call)
{
    return call == Call::Track || call == Call::SecondsIntoTrack;
}

// Runs step; the value a read answered, else 0.
int Make(CCD &cd, const Step &step)
{
    switch (step.call) {
    case Call::OpenCD:
        cd.OpenCD();
        break;
    case Call::CloseCD:
        cd.CloseCD();
        break;
    case Call::Play:
        cd.Play();
        break;
    case Call::PlayThrough:
        cd.PlayThrough(step.track);
        break;
    case Call::Pause:
        cd.Pause();
        break;
    case Call::StopCD:
        cd.StopCD();
        break;
    case Call::Eject:
        cd.Eject();
        break;
    case Call::SetTrack:
        cd.SetTrack(int16_t(step.track));
        break;
    case Call::SeekInTrack:
        cd.SeekInTrack(step.track, step.seconds);
        break;
    case Call::Track:
        return cd.Track();
    case Call::SecondsIntoTrack:
        return cd.SecondsIntoTrack(step.track);
    }
    return 0;
}

// A drive whose commands wait with the event loop running: the hook runs
// inside the wait.
class WaitingDrive : public MciDevice
{
public:
    explicit WaitingDrive(SimulatedCdDrive &drive) : m_drive(drive) {}
    std::function<void()> during;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) override
    {
        if (during)
            std::exchange(during, nullptr)();
        return m_drive.SendCommand(deviceId, command, flags, params);
    }
    QString ErrorText(uint32_t error) const override { return m_drive.ErrorText(error); }

private:
    SimulatedCdDrive &m_drive;
};

QStringList Trace(const SimulatedCdDrive &drive, const FakeMessageBoxes &boxes)
{
    QStringList trace;
    for (const auto &sent : drive.Sent())
        trace << u"%1 %2 %3 from %4 to %5 item %6/%7 -> %8"_s.arg(sent.Command)
                     .arg(sent.Flags)
                     .arg(sent.DeviceId)
                     .arg(sent.Params.From)
                     .arg(sent.Params.To)
                     .arg(sent.Params.Item)
                     .arg(sent.Params.Track)
                     .arg(sent.Result);
    for (const MessageBoxRequest &box : boxes.Shown())
        trace << box.Caption + u": "_s + box.Text;
    return trace;
}

rc::Gen<Step> AnyStep()
{
    return rc::gen::build<Step>(
        rc::gen::set(&Step::call,
                     rc::gen::element(Call::OpenCD, Call::CloseCD, Call::Play, Call::PlayThrough,
                                      Call::Pause, Call::StopCD, Call::Eject, Call::SetTrack,
                                      Call::SeekInTrack, Call::Track, Call::SecondsIntoTrack)),
        rc::gen::set(&Step::track, rc::gen::inRange(0, 14)),
        rc::gen::set(&Step::seconds, rc::gen::inRange(-1, 400)));
}

RC_GTEST_PROP(CdReentrance, CallsMadeDuringAWaitRunAfterTheRoutineInTheirOrder, ())
{
    const auto script = *rc::gen::container<std::vector<Outer>>(rc::gen::build<Outer>(
        rc::gen::set(&Outer::step, AnyStep()), rc::gen::set(&Outer::during, rc::gen::inRange(0, 4)),
        rc::gen::set(&Outer::nested, rc::gen::container<std::vector<Step>>(AnyStep()))));

    // Made re-entrantly.
    SimulatedCdDrive drive(TwelveTracks());
    WaitingDrive waiting(drive);
    FakeMessageBoxes boxes;
    // Which nested steps did get their chance, per outer step.
    std::vector<bool> injected(script.size(), false);
    {
        CCD cd(waiting, boxes);
        for (size_t i = 0; i < script.size(); ++i) {
            const Outer &outer = script[i];
            int commands = 0;
            std::function<void()> countDown;
            countDown = [&] {
                if (commands++ < outer.during) {
                    waiting.during = countDown;
                    return;
                }
                injected[i] = true;
                for (const Step &step : outer.nested) {
                    const int answer = Make(cd, step);
                    // No fresh position inside a wait.
                    if (step.call == Call::Track)
                        RC_ASSERT(answer == 0);
                }
            };
            waiting.during = countDown;
            Make(cd, outer.step);
            waiting.during = nullptr;
            drive.Advance(700);
        }
    }

    // The same calls, each made after the one before had returned.
    SimulatedCdDrive serialDrive(TwelveTracks());
    FakeMessageBoxes serialBoxes;
    {
        CCD cd(serialDrive, serialBoxes);
        for (size_t i = 0; i < script.size(); ++i) {
            Make(cd, script[i].step);
            if (injected[i]) {
                for (const Step &step : script[i].nested) {
                    if (!IsRead(step.call))
                        Make(cd, step);
                }
            }
            serialDrive.Advance(700);
        }
    }
    RC_ASSERT(Trace(drive, boxes) == Trace(serialDrive, serialBoxes));
}

} // namespace
