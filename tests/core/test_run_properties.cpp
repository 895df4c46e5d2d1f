// Properties of a run under any order of events: user commands from the
// window, the tray, the hot keys and the media controls, item ends and
// failures (late ones included), the disc moving on, and commands arriving
// during the pause before an item, while the start question is open or while
// an item opens (an open that then succeeds, fails late or is overtaken).
// After every step the form must tell one consistent story.

#include "desktop/media_controls.h"
#include "form_fixture.h"
#include "playlist/path_parser.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QSet>

#include <ostream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class Ev
{
    // The window (disabled during the pause and behind a question).
    PlayMenu,
    PauseMenu,
    NextMenu,
    PrevMenu,
    SelectOne,
    SelectTwo,
    Deselect,
    ToggleRandom,
    ToggleLoop,
    // The tray menu, the hot keys, the media controls, and the devices:
    // these also come in while the window waits.
    PlayTray,
    PauseTray,
    NextTray,
    HotPlay,
    HotPause,
    HotNext,
    HotPrev,
    RemotePlay,
    RemotePause,
    RemotePlayPause,
    RemoteStop,
    RemoteNext,
    RemotePrevious,
    ItemEnds, // also a late end, when nothing plays
    ItemFails,
    DiscMoves,
};

bool FromElsewhere(Ev ev)
{
    return ev >= Ev::HotPlay && ev <= Ev::RemotePrevious;
}

// Hot keys and media controls are pressed in other programs: a box the user
// could not have asked for there must never come of them.
bool ForbiddenFromElsewhere(const MessageBoxRequest &box)
{
    return box.Text == u"The playlist is not currently playing."_s ||
           box.Text.startsWith(u"Your playlist is currently empty."_s);
}

struct Step
{
    Ev ev = Ev::ItemEnds;
    std::vector<Ev> duringPause;    // run inside the next pause before an item
    std::vector<Ev> duringQuestion; // run inside the next box
    std::vector<Ev> duringOpen;     // run while the next item (or CD command) waits
    bool openFailsLate = false;     // that open then fails
};

const std::vector<Ev> kAll = {
    Ev::PlayMenu,   Ev::PauseMenu,      Ev::NextMenu,     Ev::PrevMenu,        Ev::SelectOne,
    Ev::SelectTwo,  Ev::Deselect,       Ev::ToggleRandom, Ev::ToggleLoop,      Ev::PlayTray,
    Ev::PauseTray,  Ev::NextTray,       Ev::HotPlay,      Ev::HotPause,        Ev::HotNext,
    Ev::HotPrev,    Ev::RemotePlay,     Ev::RemotePause,  Ev::RemotePlayPause, Ev::RemoteStop,
    Ev::RemoteNext, Ev::RemotePrevious, Ev::ItemEnds,     Ev::ItemFails,       Ev::DiscMoves};
const std::vector<Ev> kWhileWaiting = {
    Ev::PlayTray,   Ev::PauseTray,  Ev::NextTray,   Ev::HotPlay,     Ev::HotPause,
    Ev::HotNext,    Ev::HotPrev,    Ev::RemotePlay, Ev::RemotePause, Ev::RemotePlayPause,
    Ev::RemoteStop, Ev::RemoteNext, Ev::ItemEnds,   Ev::DiscMoves};

rc::Gen<Step> Steps()
{
    return rc::gen::exec([] {
        Step step;
        step.ev = *rc::gen::elementOf(kAll);
        if (*rc::gen::inRange(0, 4) == 0)
            step.duringPause = *rc::gen::container<std::vector<Ev>>(
                *rc::gen::inRange<size_t>(1, 3), rc::gen::elementOf(kWhileWaiting));
        if (*rc::gen::inRange(0, 6) == 0)
            step.duringQuestion = *rc::gen::container<std::vector<Ev>>(
                *rc::gen::inRange<size_t>(1, 3), rc::gen::elementOf(kWhileWaiting));
        // The window is enabled again while an item opens: anything may come.
        if (*rc::gen::inRange(0, 4) == 0) {
            step.duringOpen = *rc::gen::container<std::vector<Ev>>(*rc::gen::inRange<size_t>(0, 3),
                                                                   rc::gen::elementOf(kAll));
            step.openFailsLate = *rc::gen::inRange(0, 3) == 0;
        }
        return step;
    });
}

// How a failing case is printed: events by their number in Ev.
void showValue(const Step &step, std::ostream &os)
{
    os << "{ev " << static_cast<int>(step.ev) << ", pause [";
    for (const Ev ev : step.duringPause)
        os << static_cast<int>(ev) << ' ';
    os << "], question [";
    for (const Ev ev : step.duringQuestion)
        os << static_cast<int>(ev) << ' ';
    os << "], open [";
    for (const Ev ev : step.duringOpen)
        os << static_cast<int>(ev) << ' ';
    os << (step.openFailsLate ? "] fails late}" : "]}");
}

constexpr int VK_S = 83;
constexpr int VK_SPACE = 32;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;

class RunOrders : public FormFixture
{
protected:
    void SetUp() override
    {
        drive.InsertDisc(std::vector<SimulatedCdDrive::Msf>(4, {3, 0, 0}));
        player.FailToOpen(kBroken, u"Resource not found."_s);
        Load();
        Fill(kList);
        controls = std::make_unique<MediaControls>(*form);
    }

    // Runs ev and notes a box it must not have shown. (Nothing is asserted
    // here: a failed assertion must not unwind through the form's handlers.)
    void Run(Ev ev)
    {
        const size_t before = boxes.Shown().size();
        Do(ev);
        // Boxes of events nested in this one were claimed by them first.
        m_boxOwner.resize(boxes.Shown().size(), -1);
        for (size_t i = before; i < boxes.Shown().size(); ++i) {
            if (m_boxOwner[i] >= 0)
                continue;
            m_boxOwner[i] = int(ev);
            const QString &text = boxes.Shown()[i].Text;
            if (FromElsewhere(ev) && ForbiddenFromElsewhere(boxes.Shown()[i]))
                Violation = "event " + std::to_string(int(ev)) + ": " + text.toStdString();
            // A failure box tells of a real failure: an open that a command
            // overtook failed for nobody.
            const QString prefix = u"Could not play file: "_s;
            if (text.startsWith(prefix) && !kFailures.contains(text.mid(prefix.size())))
                Violation = "event " + std::to_string(int(ev)) + ": " + text.toStdString();
        }
    }

    void RunNested(const std::vector<Ev> &events)
    {
        for (const Ev ev : events)
            Run(ev);
    }

    void Do(Ev ev)
    {
        switch (ev) {
        case Ev::PlayMenu:
            form->PlayMenu->Click();
            break;
        case Ev::PauseMenu:
            form->PauseMenu->Click();
            break;
        case Ev::NextMenu:
            form->NextMenu->Click();
            break;
        case Ev::PrevMenu:
            form->PrevMenu->Click();
            break;
        case Ev::SelectOne:
            if (form->List1->Enabled())
                Select({*rc::gen::inRange(0, int(kList.size()))});
            break;
        case Ev::SelectTwo:
            if (form->List1->Enabled())
                Select({0, *rc::gen::inRange(1, int(kList.size()))});
            break;
        case Ev::Deselect:
            if (form->List1->Enabled())
                form->DeselectMenu->Click();
            break;
        case Ev::ToggleRandom:
            form->mnuRandomPlay->Click();
            break;
        case Ev::ToggleLoop:
            form->LoopMenu->Click();
            break;
        case Ev::PlayTray:
            form->PlayTray->Click();
            break;
        case Ev::PauseTray:
            form->PauseTray->Click();
            break;
        case Ev::NextTray:
            form->NextTray->Click();
            break;
        case Ev::HotPlay:
            form->WinHook1_HotKey(VK_S);
            break;
        case Ev::HotPause:
            form->WinHook1_HotKey(VK_SPACE);
            break;
        case Ev::HotNext:
            form->WinHook1_HotKey(VK_ADD);
            break;
        case Ev::HotPrev:
            form->WinHook1_HotKey(VK_SUBTRACT);
            break;
        case Ev::RemotePlay:
            controls->Play();
            break;
        case Ev::RemotePause:
            controls->Pause();
            break;
        case Ev::RemotePlayPause:
            controls->PlayPause();
            break;
        case Ev::RemoteStop:
            controls->Stop();
            break;
        case Ev::RemoteNext:
            controls->Next();
            break;
        case Ev::RemotePrevious:
            controls->Previous();
            break;
        case Ev::ItemEnds:
            player.FinishCurrent();
            break;
        case Ev::ItemFails:
            if (player.CurrentState() != FakeMediaPlayer::State::Stopped)
                player.FailCurrent(u"Internal data stream error."_s);
            break;
        case Ev::DiscMoves:
            // The real timer ticks only while it is on.
            drive.Advance(3 * 60 * 1000 + 500);
            if (form->Timer1->Enabled())
                form->Timer1->Tick();
            break;
        }
    }

    bool RunActive() const { return form->PlayMenu->Caption() != u"&Play"_s; }
    bool Paused() const { return form->PauseMenu->Caption() == u"&Resume\tAlt + R"_s; }
    QString Current() const { return form->PlayQueue.value(form->QueueIndex); }
    bool CdItem() const { return Current().endsWith(u".cda"_s, Qt::CaseInsensitive); }

    // One consistent story: captions, status line, devices, timer, list and
    // what the media controls publish all say the same thing.
    void CheckConsistent(const QString &stoppedStatus) const
    {
        const bool active = RunActive();
        // The same word on the three Play/Stop items (the menus of the start
        // read "Play" where the menu bar reads "&Play").
        const auto word = [](const MenuItem *item) {
            return item->Caption().section(u'\t', 0, 0).remove(u'&');
        };
        RC_ASSERT(word(form->PlayTray) == word(form->PlayMenu));
        RC_ASSERT(word(form->PlayPop) == word(form->PlayMenu));
        const bool trayPaused = form->PauseTray->Caption() == u"&Resume"_s;
        RC_ASSERT(trayPaused == Paused());
        RC_ASSERT((form->PausePop->Caption() == u"&Resume"_s) == Paused());
        RC_ASSERT(active == !form->PlayQueue.isEmpty());
        // Between steps a run is never caught changing its item.
        RC_ASSERT(active == form->IsPlaying);
        RC_ASSERT(!Paused() || active);
        RC_ASSERT(form->List1->Enabled() == !active);
        RC_ASSERT(form->List2->Enabled() == !active);
        RC_ASSERT(form->Timer1->Enabled() == (active && CdItem() && !Paused()));

        // At most one item sounds, and it is the current one.
        const bool filePlaying = player.CurrentState() == FakeMediaPlayer::State::Playing;
        RC_ASSERT(!(filePlaying && drive.IsPlaying()));
        if (!active) {
            RC_ASSERT(!filePlaying);
            RC_ASSERT(!drive.IsPlaying());
            RC_ASSERT(form->Label2->Caption() == stoppedStatus);
        } else {
            const int n = int(form->PlayQueue.size());
            RC_ASSERT(form->QueueIndex >= 0 && form->QueueIndex < n);
            RC_ASSERT(form->Label2->Caption() ==
                      u"Playing File: "_s + ParsePathParts_::DisplayName(Current()) + u" ("_s +
                          QString::number(form->QueueIndex + 1) + u" of "_s + QString::number(n) +
                          u')');
            if (CdItem()) {
                RC_ASSERT(!filePlaying);
                RC_ASSERT(drive.IsPlaying() == !Paused());
            } else {
                RC_ASSERT(player.CurrentFile() == Current());
                RC_ASSERT(filePlaying == !Paused());
                RC_ASSERT(!drive.IsPlaying());
            }
        }
        const MediaSnapshot published = controls->Snapshot();
        RC_ASSERT(published.PlaybackStatus == (!active    ? u"Stopped"_s
                                               : Paused() ? u"Paused"_s
                                                          : u"Playing"_s));

        // Nothing here edits the list.
        RC_ASSERT(form->List2->Items() == kList);
    }

    const QString kBroken = u"/m/broken.mp3"_s;
    // Every reason a device here fails with.
    const QStringList kFailures = {u"Resource not found."_s, u"Internal data stream error."_s,
                                   u"Could not connect: Connection refused"_s};
    const QStringList kList = {u"/m/a.mp3"_s,
                               u"/m/notes.txt"_s,
                               u"D:\\Track02.cda"_s,
                               u"/m/broken.mp3"_s,
                               u"/m/b.flac"_s,
                               u"/m/c.wav"_s,
                               u"http://radio.example:8000/live"_s};
    std::unique_ptr<MediaControls> controls;
    std::string Violation; // a box that came of a key or a remote

private:
    std::vector<int> m_boxOwner; // the event that showed each box
};

bool StartsARun(Ev ev)
{
    switch (ev) {
    case Ev::PlayMenu:
    case Ev::PlayTray:
    case Ev::HotPlay:
    case Ev::RemotePlay:
    case Ev::RemotePlayPause:
        return true;
    default:
        return false;
    }
}

} // namespace

RC_GTEST_FIXTURE_PROP(RunOrders, EveryOrderOfEventsLeavesOneConsistentStory, ())
{
    const auto steps =
        *rc::gen::container<std::vector<Step>>(*rc::gen::inRange<size_t>(1, 30), Steps());
    random.Script.clear();
    for (const int draw : *rc::gen::container<std::vector<int>>(60, rc::gen::inRange(0, 1000)))
        random.Script.push_back(draw);

    const QString idle = form->Label2->Caption();
    bool ran = false;
    for (const Step &step : steps) {
        const bool activeBefore = RunActive();
        const qsizetype startedBefore = player.Started().size();
        const bool discBefore = drive.IsPlaying();

        if (!step.duringPause.empty())
            pump.Inject([this, &step] { RunNested(step.duringPause); });
        if (!step.duringQuestion.empty())
            boxes.WhileShowing([this, &step] { RunNested(step.duringQuestion); });
        if (!step.duringOpen.empty())
            drive.WhileWaiting([this, &step] { RunNested(step.duringOpen); });
        if (!step.duringOpen.empty() || step.openFailsLate)
            player.WhileOpening([this, &step] { RunNested(step.duringOpen); },
                                step.openFailsLate ? u"Could not connect: Connection refused"_s
                                                   : QString());
        Run(step.ev);
        // What was meant for a pause or a question that did not come arrives
        // afterwards, as a late event would.
        pump.ProcessPending();
        boxes.WhileShowing(nullptr);
        player.WhileOpening(nullptr);
        drive.WhileWaiting(nullptr);

        RC_ASSERT(Violation == std::string());
        const QString halted = u"Playlist Halted."_s;
        if (!RunActive() && !ran)
            RC_ASSERT(form->Label2->Caption() == idle || form->Label2->Caption() == halted);
        ran = ran || activeBefore || RunActive();
        CheckConsistent(ran ? halted : form->Label2->Caption());

        // A run that has ended starts nothing until it is asked to.
        bool asked = StartsARun(step.ev);
        for (const auto *nested : {&step.duringPause, &step.duringQuestion, &step.duringOpen}) {
            for (const Ev ev : *nested)
                asked = asked || StartsARun(ev);
        }
        if (!activeBefore && !asked) {
            RC_ASSERT(player.Started().size() == startedBefore);
            RC_ASSERT(drive.IsPlaying() == discBefore);
        }
    }
}
