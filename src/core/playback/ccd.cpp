#include "playback/ccd.h"

#include "services/message_boxes.h"

namespace {

MciParams TimeFormatTmsf()
{
    MciParams params;
    params.TimeFormat = Mci::FORMAT_TMSF;
    return params;
}

// The seconds of a track length as MSF packs them. The answer is divided as
// a whole (minutes in the low byte) and rounded to the nearest, ties to even,
// so the minute byte only ever adds a carry from 128 minutes on; every real
// track is shorter and gets its seconds byte unchanged.
int LengthSeconds(uint32_t msf)
{
    const uint32_t low = msf & 0x7FFF;
    uint32_t seconds = low >> 8;
    const uint32_t rest = low & 0xFF;
    if (rest > 128 || (rest == 128 && (seconds & 1) != 0))
        ++seconds;
    return int(seconds & 0xFF);
}

} // namespace

CCD::CCD(MciDevice &mci, MessageBoxes &boxes) : m_mci(mci), m_boxes(boxes)
{
    OpenParms.Callback = 0;
    OpenParms.DeviceId = 0;
    OpenParms.DeviceType = QStringLiteral("cdaudio");
}

CCD::~CCD()
{
    CloseCD();
}

bool CCD::Failed(uint32_t error, const QString &routine)
{
    if (error == 0)
        return false;
    // Inserted before the box opens: a timer tick inside the box's event
    // loop must not open the same box again.
    if (!m_reported.insert({routine, error}).second)
        return true;
    MessageBoxRequest box;
    box.Text = QStringLiteral("Error: ") + QString::number(error) + QStringLiteral(". ") +
               m_mci.ErrorText(error);
    box.Caption = routine;
    box.Icon = MsgIcon::None;
    box.Buttons = MsgButtons::Ok;
    m_boxes.Show(box);
    return true;
}

void CCD::ResetErrorReports()
{
    m_reported.clear();
}

void CCD::Run(std::function<void()> routine)
{
    if (m_depth > 0) {
        m_queued.push_back(std::move(routine));
        return;
    }
    Enter();
    routine();
    Leave();
}

void CCD::Leave()
{
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // Still marked under way while the queue drains: a routine called from
    // inside a queued one's wait joins the end of the queue.
    while (!m_queued.empty()) {
        const std::function<void()> next = std::move(m_queued.front());
        m_queued.pop_front();
        next();
    }
    m_depth = 0;
}

uint32_t CCD::SelectTmsf(uint32_t flags)
{
    MciParams params = TimeFormatTmsf();
    return m_mci.SendCommand(OpenParms.DeviceId, Mci::SET, flags, params);
}

void CCD::OpenCD()
{
    Run([this] {
        const QString routine = QStringLiteral("OpenCD");
        if (OpenParms.DeviceId != 0)
            DoCloseCD();
        OpenParms.DeviceType = QStringLiteral("cdaudio");
        if (Failed(m_mci.SendCommand(0, Mci::OPEN, Mci::OPEN_TYPE | Mci::OPEN_SHAREABLE | Mci::WAIT,
                                     OpenParms),
                   routine))
            return;
        if (Failed(SelectTmsf(Mci::SET_TIME_FORMAT | Mci::WAIT), routine))
            return;
        EnumTracks();
    });
}

void CCD::EnumTracks()
{
    const QString routine = QStringLiteral("EnumTracks");
    if (Failed(SelectTmsf(Mci::SET_TIME_FORMAT), routine))
        return;
    MciParams count;
    count.Item = Mci::STATUS_NUMBER_OF_TRACKS;
    if (Failed(m_mci.SendCommand(OpenParms.DeviceId, Mci::STATUS, Mci::STATUS_ITEM, count),
               routine))
        return;
    m_tracks.clear();
    for (uint32_t i = 1; i <= count.ReturnValue; ++i) {
        MciParams length;
        length.Item = Mci::STATUS_LENGTH;
        length.Track = i;
        // A track whose length cannot be read is kept, as 0 seconds, so that
        // Tracks stays indexed by track number.
        m_mci.SendCommand(OpenParms.DeviceId, Mci::STATUS, Mci::STATUS_ITEM | Mci::TRACK, length);
        const uint32_t r = length.ReturnValue;
        m_tracks.append(int(r & 0xFF) * 60 + LengthSeconds(r));
    }
}

void CCD::CloseCD()
{
    Run([this] { DoCloseCD(); });
}

void CCD::DoCloseCD()
{
    if (OpenParms.DeviceId == 0)
        return;
    DoStopCD();
    MciParams close;
    m_mci.SendCommand(OpenParms.DeviceId, Mci::CLOSE, Mci::WAIT, close);
    OpenParms.DeviceId = 0;
}

void CCD::Play()
{
    Run([this] { StartPlay(0); });
}

void CCD::PlayThrough(int track)
{
    Run([this, track] {
        // The start of the next track is where this one ends.
        const bool hasNext = track >= 1 && track < m_tracks.size() && track + 1 <= 0xFF;
        StartPlay(hasNext ? MCI_MAKE_TMSF(uint8_t(track + 1), 0, 0) : 0);
    });
}

void CCD::StartPlay(uint32_t end)
{
    MciParams play;
    play.Callback = 0;
    play.To = end;
    const uint32_t flags = end != 0 ? Mci::NOTIFY | Mci::TO : Mci::NOTIFY;
    if (Failed(m_mci.SendCommand(OpenParms.DeviceId, Mci::PLAY, flags, play),
               QStringLiteral("Play")))
        return;
    Playing = true;
    PlayEnd = end;
}

void CCD::Pause()
{
    Run([this] {
        MciParams stop;
        m_mci.SendCommand(OpenParms.DeviceId, Mci::STOP, Mci::WAIT, stop);
        Playing = false;
    });
}

void CCD::StopCD()
{
    Run([this] { DoStopCD(); });
}

void CCD::DoStopCD()
{
    MciParams stop;
    m_mci.SendCommand(OpenParms.DeviceId, Mci::STOP, Mci::WAIT, stop);
    Playing = false;
    SetPosition(1, 0, 0);
}

void CCD::Eject()
{
    Run([this] {
        MciParams door;
        Failed(m_mci.SendCommand(OpenParms.DeviceId, Mci::SET, Mci::SET_DOOR_OPEN, door),
               QStringLiteral("Eject"));
    });
}

uint32_t CCD::GetPosition()
{
    const QString routine = QStringLiteral("GetPosition");
    if (Failed(SelectTmsf(Mci::SET_TIME_FORMAT), routine))
        return 0;
    MciParams status;
    status.Item = Mci::STATUS_POSITION;
    if (Failed(m_mci.SendCommand(OpenParms.DeviceId, Mci::STATUS, Mci::STATUS_ITEM, status),
               routine))
        return 0;
    m_lastPosition = status.ReturnValue;
    return status.ReturnValue;
}

void CCD::SetPosition(int track, int minutes, int seconds)
{
    // Every failure here ends the routine without a box: a move that does
    // not happen leaves the disc where it was.
    const auto isByte = [](int v) { return v >= 0 && v <= 0xFF; };
    if (!isByte(track) || !isByte(minutes) || !isByte(seconds))
        return;
    if (SelectTmsf(Mci::SET_TIME_FORMAT) != 0)
        return;
    MciParams play;
    play.From = MCI_MAKE_TMSF(uint8_t(track), uint8_t(minutes), uint8_t(seconds));
    uint32_t error = 0;
    if (Playing) {
        // A play that ends with its track keeps doing so, while it stays
        // within that track.
        play.To = MCI_TMSF_TRACK(PlayEnd) > track ? PlayEnd : 0;
        const uint32_t flags = play.To != 0 ? Mci::FROM | Mci::TO : Mci::FROM;
        error = m_mci.SendCommand(OpenParms.DeviceId, Mci::PLAY, flags, play);
    } else {
        // From and to the same place: the disc moves there without playing.
        play.To = play.From;
        error = m_mci.SendCommand(OpenParms.DeviceId, Mci::PLAY, Mci::FROM | Mci::TO, play);
    }
    if (error == 0)
        m_lastPosition = play.From;
}

std::optional<uint32_t> CCD::FreshPosition()
{
    if (m_depth > 0)
        return std::nullopt;
    Enter();
    const uint32_t position = GetPosition();
    Leave();
    return position;
}

bool CCD::DiscPlays()
{
    if (m_depth > 0)
        return true;
    Enter();
    MciParams status;
    status.Item = Mci::STATUS_MODE;
    const uint32_t error =
        m_mci.SendCommand(OpenParms.DeviceId, Mci::STATUS, Mci::STATUS_ITEM, status);
    Leave();
    return error == 0 && status.ReturnValue == Mci::MODE_PLAY;
}

int CCD::Track()
{
    return MCI_TMSF_TRACK(FreshPosition().value_or(0));
}

int CCD::Minutes()
{
    return MCI_TMSF_MINUTE(FreshPosition().value_or(0));
}

int CCD::Seconds()
{
    return MCI_TMSF_SECOND(FreshPosition().value_or(0));
}

void CCD::SetTrack(int16_t value)
{
    Run([this, value] {
        const int minutes = MCI_TMSF_MINUTE(GetPosition());
        const int seconds = MCI_TMSF_SECOND(GetPosition());
        SetPosition(value, minutes, seconds);
    });
}

int CCD::SecondsIntoTrack(int track)
{
    const uint32_t position = FreshPosition().value_or(m_lastPosition);
    if (position == 0 || MCI_TMSF_TRACK(position) != track)
        return -1;
    return MCI_TMSF_MINUTE(position) * 60 + MCI_TMSF_SECOND(position);
}

void CCD::SeekInTrack(int track, int seconds)
{
    if (seconds < 0)
        return;
    Run([this, track, seconds] { SetPosition(track, seconds / 60, seconds % 60); });
}
