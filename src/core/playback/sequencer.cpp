// The play sequencer: a run built from the selection or the whole list, its
// items started on the media player or the CD drive, the moves from item to
// item, pause and resume, the status line and the failure path.
//
// The rule everything rests on: IsPlaying is made false before a device is
// stopped or given a new item, and true only once the new item has started,
// so the notices the sequencer's own changes cause are ignored.
//
// Every start and every stop of a run moves RunNumber on. A step that lets
// events in (the question at a start, the pause before a media item) notes
// the number first and drops out when it has moved meanwhile: a command
// that stopped, restarted or closed the run in between has the last word.

#include "app/frm_main.h"

#include "playback/audio_types.h"
#include "playback/ccd.h"
#include "playback/player_events.h"
#include "playback/stream_url.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_entry.h"
#include "services/clock.h"
#include "services/event_pump.h"
#include "services/media_player.h"
#include "services/random.h"

#include <cmath>

namespace {

const QString kPausedCaption = QStringLiteral("&Resume\tAlt + R");
const QString kHalted = QStringLiteral("Playlist Halted.");

// The number a text begins with, as a number reader takes it: blanks, a sign,
// digits and one decimal point; 0 when there is none.
double LeadingNumber(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] == QLatin1Char(' '))
        ++end;
    const qsizetype start = end;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < text.size() &&
           (text[end].isDigit() || (!point && text[end] == QLatin1Char('.')))) {
        point = point || text[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0.0;
}

// An item's extension in lower case; an entry that names a URI (http://...)
// has none, so a URL that ends in ".cda" never goes to the CD drive.
QString ItemExtension(const QString &path)
{
    return PlaylistEntry::HasUriScheme(path) ? QString()
                                             : ParsePathParts_::CutPath(path).Extension.toLower();
}

} // namespace

bool frmMain::RunActive() const
{
    return PlayMenu->Caption() != QLatin1String("&Play");
}

bool frmMain::RunPaused() const
{
    return PauseMenu->Caption() == kPausedCaption;
}

bool frmMain::CurrentItemIsCd() const
{
    return ItemExtension(PlayQueue.value(QueueIndex)) == QLatin1String(".cda");
}

void PlayerEvents::PlayStateChange(int oldState, int newState)
{
    m_form.ActiveMovie1_PlayStateChange(oldState, newState);
}

void PlayerEvents::PlaybackFailed(const QString &reason)
{
    m_form.ActiveMovie1_Error(reason);
}

void PlayerEvents::TagsChanged()
{
    m_form.ActiveMovie1_TagsChanged();
}

int frmMain::RandomPosition() const
{
    const int count = static_cast<int>(PlayQueue.size());
    if (!m_services.RandomService || count < 1)
        return 0;
    return m_services.RandomService->Below(count);
}

void frmMain::SetPlayCaptions(const QString &caption)
{
    for (MenuItem *item : {PlayMenu, PlayTray, PlayPop})
        item->SetCaption(caption);
}

void frmMain::ResetPauseCaptions()
{
    if (RunPaused()) {
        PauseMenu->SetCaption(QStringLiteral("Pa&use\tAlt + P"));
        PausePop->SetCaption(QStringLiteral("Pa&use"));
        PauseTray->SetCaption(QStringLiteral("Pa&use"));
    }
}

void frmMain::PlayMenu_Click()
{
    if (RunActive()) {
        ++m_runNumber;
        IsPlaying = false;
        Timer1->SetEnabled(false);
        Label2->SetCaption(kHalted);
        if (m_services.Player)
            m_services.Player->Stop();
        SetPlayCaptions(QStringLiteral("&Play"));
        List2->SetEnabled(true);
        List1->SetEnabled(true);
        PlayQueue.clear();
        // A stopped run leaves no pause behind for the next one.
        ResetPauseCaptions();
        List1_Click();
        RenewTrayTip();
        // Last: the drive may wait with the event loop running, and a run
        // started meanwhile must find the stop complete.
        if (CD)
            CD->StopCD();
        return;
    }

    StartRun(RunSelection::Ask);
}

frmMain::RunSelection frmMain::AskRunSelection(int selectedCount)
{
    const QString question =
        selectedCount == 1
            ? QStringLiteral(
                  "A file is currently selected in your list.  Would you like to play the "
                  "selected file only or the entire list?\r\n\r\nClick \"Yes\" to play only "
                  "the selected file;  otherwise click \"No\" to play the entire list.\r\n\r\n")
            : QString::number(selectedCount) +
                  QStringLiteral(
                      " files are currently selected in your list.  Would you like to play "
                      "the selections only or the entire list?\r\n\r\nClick \"Yes\" to play "
                      "only the selected files;  otherwise click \"No\" to play the entire "
                      "list.");
    const MsgResult answer = MsgBox(question, MsgIcon::Information, MsgButtons::YesNo, 0, true);
    return answer == MsgResult::Yes ? RunSelection::SelectedOnly : RunSelection::WholeList;
}

void frmMain::StartRun(RunSelection selection)
{
    if (List2->ListCount() == 0) {
        MsgBox(QStringLiteral(
                   "Your playlist is currently empty.  \r\n\r\nSelect the files you wish to "
                   "be included\r\nin your playlist first in order to proceed.\r\n\r\n "
                   "(To accomplish this, select \"Add File(s)\r\nto Playlist\" from the "
                   "toolbar,  \"Add\" from\r\nthe Edit menu, or simply press Ctrl + A)"),
               MsgIcon::Information, MsgButtons::Ok, 0, true);
        return;
    }

    SetPlayCaptions(QStringLiteral("&Stop"));
    List2->SetEnabled(false);
    List1->SetEnabled(false);
    // The run is not playing until its first item has started: a Seek or a
    // Pause while the question below is open has nothing to act on yet.
    const int run = ++m_runNumber;

    QStringList selected;
    for (int index : List1->SelectedIndexes())
        selected << List2->List(index);
    const int c = static_cast<int>(selected.size());
    PlayQueue = List2->Items();
    if (c > 0 && selection == RunSelection::Ask)
        selection = AskRunSelection(c);
    // Stopped, restarted or closed while the question was open.
    if (run != m_runNumber)
        return;
    if (c > 0 && selection == RunSelection::SelectedOnly)
        PlayQueue = selected;

    IsPlaying = true;
    QueueIndex = mnuRandomPlay->Checked() ? RandomPosition() : 0;
    if (CD)
        CD->ResetErrorReports();
    List1_Click();
    if (!StartCurrentItem(run))
        return;
    if (IsPlaying)
        MinTrayMenu_Click();
}

bool frmMain::StartCurrentItem(int run)
{
    PlayCurrentItem();
    if (run != m_runNumber)
        return false;
    SetStatusLine();
    return true;
}

void frmMain::SetStatusLine()
{
    // After the failure path the queue is gone and the line keeps its halt.
    if (QueueIndex < 0 || QueueIndex >= PlayQueue.size())
        return;
    const QString file = ParsePathParts_::DisplayName(PlayQueue.at(QueueIndex));
    Label2->SetCaption(QStringLiteral("Playing File: ") + file + QStringLiteral(" (") +
                       QString::number(QueueIndex + 1) + QStringLiteral(" of ") +
                       QString::number(PlayQueue.size()) + QLatin1Char(')'));
    RenewTrayTip();
}

void frmMain::PlayFailed(const QString &reason)
{
    MsgBox(QStringLiteral("Could not play file: ") + reason, MsgIcon::Warning, MsgButtons::Ok, 0,
           true);
    EndFailedRun();
}

void frmMain::EndFailedRun()
{
    if (RunActive())
        PlayMenu_Click();
    DelTrayIconMenu_Click();
    Show();
    // The user may have minimised it meanwhile; the failure is shown either way.
    if (WindowState() == WindowStateKind::Minimized)
        SetWindowState(WindowStateKind::Normal);
}

void frmMain::WaitBeforeMediaItem()
{
    SetEnabled(false);
    if (m_services.Pump && m_services.ClockService) {
        // Until the clock has moved more than 2 s from the whole second it
        // read at first: 1.5 to 2.5 s. The pump sleeps meanwhile, handling
        // what arrives; across midnight the wait ends at once.
        const double t = std::round(m_services.ClockService->SecondsSinceMidnight());
        for (int waits = 0; waits < 8; ++waits) {
            const double now = m_services.ClockService->SecondsSinceMidnight();
            if (std::abs(now - t) > 2.0)
                break;
            const int ms = static_cast<int>(std::ceil((t + 2.0 - now) * 1000.0)) + 1;
            m_services.Pump->Wait(std::max(ms, 1));
        }
    }
    SetEnabled(true);
}

void frmMain::PlayCurrentItem()
{
    const int run = m_runNumber;
    // Item by item from the current one; a CD item sets the timer again.
    Timer1->SetEnabled(false);
    // An unplayable item is skipped as Seek Next would. The run ends when it
    // would skip past the last item in order without Loop, or once every
    // item has been tried and skipped since the last start.
    QList<bool> tried(PlayQueue.size(), false);
    qsizetype triedCount = 0;
    for (;;) {
        const QString path = PlayQueue.value(QueueIndex);
        const QString extension = ItemExtension(path);

        if (extension == QLatin1String(".cda")) {
            IsPlaying = false;
            if (m_services.Player)
                m_services.Player->Stop();
            if (!CD) {
                PlayFailed(QStringLiteral("No CD drive is available."));
                return;
            }
            CdFailuresBefore = CD->FailuresShown();
            // Each command may wait with the event loop running: a Stop, a
            // new run or Exit meanwhile has the last word.
            CD->OpenCD();
            if (run != m_runNumber)
                return;
            const double number =
                std::nearbyint(LeadingNumber(ParsePathParts_::CutPath(path).BaseName.mid(5)));
            if (number < INT16_MIN || number > INT16_MAX) {
                PlayFailed(QStringLiteral("Overflow"));
                return;
            }
            CurrentTrack = static_cast<int16_t>(number);
            Timer1->SetEnabled(true);
            CD->SetTrack(CurrentTrack);
            if (run != m_runNumber)
                return;
            // To the end of the track only: the next item starts it afresh.
            CD->PlayThrough(CurrentTrack);
            if (run != m_runNumber)
                return;
            ResetPauseCaptions();
            IsPlaying = true;
            return;
        }

        // A stream plays whatever its URL ends in.
        if (StreamUrl::IsStream(path) || AudioTypes::IsMediaExtension(extension)) {
            IsPlaying = false;
            if (CD)
                CD->StopCD();
            WaitBeforeMediaItem();
            // Stopped, restarted or closed while waiting.
            if (run != m_runNumber || PlayQueue.isEmpty())
                return;
            QString error;
            if (!m_services.Player) {
                PlayFailed(QStringLiteral("No media player is available."));
                return;
            }
            // Opening waits with the event loop running: a Stop, a new run or
            // Exit meanwhile has the last word, and its failure is no news.
            if (!m_services.Player->SetFileName(path, &error) || !m_services.Player->Play(&error)) {
                if (run == m_runNumber)
                    PlayFailed(error);
                return;
            }
            if (run != m_runNumber)
                return;
            // A pause that raced the end of the item before ends with it.
            ResetPauseCaptions();
            IsPlaying = true;
            return;
        }

        if (QueueIndex >= 0 && QueueIndex < tried.size() && !tried[QueueIndex]) {
            tried[QueueIndex] = true;
            ++triedCount;
        }
        const int next = NextUntried(tried);
        if (triedCount >= PlayQueue.size() || next < 0) {
            if (RunActive())
                PlayMenu_Click();
            return;
        }
        QueueIndex = next;
    }
}

int frmMain::NextUntried(const QList<bool> &tried) const
{
    const int count = static_cast<int>(PlayQueue.size());
    if (mnuRandomPlay->Checked()) {
        // Drawn among the items not yet tried, so a skip never lands on an
        // item it already skipped and a run always finds its playable ones.
        QList<int> untried;
        for (int i = 0; i < count; ++i) {
            if (!tried.value(i))
                untried << i;
        }
        if (untried.isEmpty())
            return -1;
        const int draw = m_services.RandomService
                             ? m_services.RandomService->Below(static_cast<int>(untried.size()))
                             : 0;
        return untried.value(draw, untried.first());
    }
    const int next = QueueIndex + 1;
    if (next < count)
        return next;
    // Past the last item: in order without Loop the run has ended.
    return LoopMenu->Checked() && count > 0 ? 0 : -1;
}

void frmMain::ActiveMovie1_PlayStateChange(int OldState, int NewState)
{
    if (OldState != 2 || NewState != 0)
        return;
    if (mnuRandomPlay->Checked())
        PlayNextRandom();
    else
        PlayNextInOrder();
}

void frmMain::ActiveMovie1_Error(const QString &reason)
{
    // A file that fails while it plays ends the run like one that cannot start.
    if (IsPlaying)
        PlayFailed(reason);
}

void frmMain::ActiveMovie1_TagsChanged()
{
    if (!IsPlaying)
        return;
    RenewTrayTip();
    Q_EMIT nowPlayingChanged();
}

void frmMain::Timer1_Timer()
{
    if (!CD)
        return;
    const int run = m_runNumber;
    if (CD->Track() > CurrentTrack) {
        Timer1->SetEnabled(false);
        PlayNextInOrder();
        return;
    }
    // Each read may wait with the event loop running: a Stop, a pause or a
    // new run meanwhile has the last word.
    const auto stillOn = [this, run] {
        return run == m_runNumber && IsPlaying && Timer1->Enabled();
    };
    if (!stillOn() || CD->DiscPlays() || !stillOn())
        return;
    // The disc stopped part-way through the track (a read fault the drive
    // may not even report), or never started (no disc): the item fails as a
    // file that cannot play does, with one box, or none more when the
    // drive's own were shown for it.
    Timer1->SetEnabled(false);
    if (CD->FailuresShown() > CdFailuresBefore)
        EndFailedRun();
    else
        PlayFailed(QStringLiteral("The disc stopped before the end of the track."));
}

void frmMain::PlayNextInOrder()
{
    if (!IsPlaying)
        return;
    ++QueueIndex;
    if (QueueIndex >= PlayQueue.size()) {
        if (!LoopMenu->Checked()) {
            PlayMenu_Click();
            return;
        }
        QueueIndex = 0;
    }
    StartCurrentItem(m_runNumber);
}

void frmMain::PlayNextRandom()
{
    if (!IsPlaying)
        return;
    QueueIndex = RandomPosition();
    StartCurrentItem(m_runNumber);
}

int frmMain::SeekPosition(int step) const
{
    // At random, or one on in the given direction, wrapping at both ends
    // whatever the loop option says.
    if (mnuRandomPlay->Checked())
        return RandomPosition();
    const int count = static_cast<int>(PlayQueue.size());
    return count < 1 ? 0 : ((QueueIndex + step) % count + count) % count;
}

void frmMain::Seek(int step)
{
    // Nothing without a run, and nothing while an item is being changed.
    if (PlayQueue.isEmpty() || !IsPlaying)
        return;
    QueueIndex = SeekPosition(step);
    StartCurrentItem(m_runNumber);
}

void frmMain::NextMenu_Click()
{
    Seek(+1);
}

void frmMain::PrevMenu_Click()
{
    Seek(-1);
}

void frmMain::PauseMenu_Click()
{
    if (!IsPlaying) {
        MsgBox(QStringLiteral("The playlist is not currently playing."), MsgIcon::Information,
               MsgButtons::Ok, 0, true);
        return;
    }
    const bool cdItem = CurrentItemIsCd();

    // Captions first: the device may wait with the event loop running, and a
    // Stop, another Pause or a new item meanwhile must have the last word.
    if (RunPaused()) {
        PauseMenu->SetCaption(QStringLiteral("Pa&use\tAlt + P"));
        PausePop->SetCaption(QStringLiteral("Pa&use"));
        PauseTray->SetCaption(QStringLiteral("Pa&use"));
        if (cdItem && CD) {
            Timer1->SetEnabled(true);
            CD->PlayThrough(CurrentTrack);
        } else if (m_services.Player) {
            QString error;
            m_services.Player->Play(&error);
        }
    } else {
        PauseMenu->SetCaption(kPausedCaption);
        PausePop->SetCaption(QStringLiteral("&Resume"));
        PauseTray->SetCaption(QStringLiteral("&Resume"));
        if (cdItem && CD) {
            // A paused disc does not move on: nothing to poll for.
            Timer1->SetEnabled(false);
            CD->Pause();
        } else if (m_services.Player) {
            m_services.Player->Pause();
        }
    }
}

void frmMain::EndRunForClose()
{
    ++m_runNumber;
    IsPlaying = false;
    Timer1->SetEnabled(false);
    if (CD)
        CD->StopCD();
    if (m_services.Player)
        m_services.Player->Stop();
}
