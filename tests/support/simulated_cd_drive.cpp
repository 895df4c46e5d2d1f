#include "simulated_cd_drive.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int64_t kFramesPerSecond = 75;
constexpr int64_t kFramesPerMinute = 60 * kFramesPerSecond;
// Positions are kept in thousandths of a frame.
constexpr int64_t kUnit = 1000;

uint32_t MsfOf(int64_t frames)
{
    return uint32_t(frames / kFramesPerMinute) | uint32_t(frames / kFramesPerSecond % 60) << 8 |
           uint32_t(frames % kFramesPerSecond) << 16;
}

} // namespace

SimulatedCdDrive::SimulatedCdDrive(std::vector<Msf> trackLengths)
{
    InsertDisc(std::move(trackLengths));
}

void SimulatedCdDrive::InsertDisc(std::vector<Msf> trackLengths)
{
    m_starts.clear();
    m_playing = false;
    m_position = 0;
    if (trackLengths.empty())
        return;
    int64_t start = 0;
    for (const Msf &length : trackLengths) {
        m_starts.push_back(start);
        start +=
            length.Minutes * kFramesPerMinute + length.Seconds * kFramesPerSecond + length.Frames;
    }
    m_starts.push_back(start);
}

void SimulatedCdDrive::RemoveDisc()
{
    InsertDisc({});
}

void SimulatedCdDrive::Advance(int ms)
{
    if (!m_playing)
        return;
    m_position += int64_t(ms) * kFramesPerSecond;
    if (m_position >= m_playEnd * kUnit) {
        m_position = m_playEnd * kUnit;
        m_playing = false;
    }
}

uint32_t SimulatedCdDrive::PositionTmsf() const
{
    if (m_starts.empty())
        return 0;
    const int64_t frame = m_position / kUnit;
    const int tracks = int(m_starts.size()) - 1;
    if (frame >= Leadout())
        return Tmsf(tracks + 1, 0, 0);
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), frame);
    const int track = int(next - m_starts.begin());
    const int64_t within = frame - m_starts[size_t(track) - 1];
    return Tmsf(track, int(within / kFramesPerMinute), int(within / kFramesPerSecond % 60),
                int(within % kFramesPerSecond));
}

int64_t SimulatedCdDrive::FrameOf(uint32_t tmsf) const
{
    const int track = int(tmsf & 0xFF);
    const int tracks = int(m_starts.size()) - 1;
    if (track < 1 || track > tracks)
        return -1;
    const int64_t within = ((tmsf >> 8) & 0xFF) * kFramesPerMinute +
                           ((tmsf >> 16) & 0xFF) * kFramesPerSecond + ((tmsf >> 24) & 0xFF);
    const int64_t frame = m_starts[size_t(track) - 1] + within;
    return frame < m_starts[size_t(track)] ? frame : -1;
}

std::vector<uint32_t> SimulatedCdDrive::SentCommands() const
{
    std::vector<uint32_t> commands;
    for (const SentCommand &sent : m_sent)
        commands.push_back(sent.Command);
    return commands;
}

uint32_t SimulatedCdDrive::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                                       MciParams &params)
{
    // The wait of a device on another thread, with the event loop running.
    if (m_whileWaiting)
        std::exchange(m_whileWaiting, nullptr)();
    m_sent.push_back({deviceId, command, flags, params, 0});
    const auto failing = m_failing.find(command);
    const uint32_t result = failing != m_failing.end() && failing->second != 0
                                ? failing->second
                                : Execute(deviceId, command, flags, params);
    m_sent.back().Result = result;
    return result;
}

uint32_t SimulatedCdDrive::Execute(uint32_t deviceId, uint32_t command, uint32_t flags,
                                   MciParams &params)
{
    if (command == Mci::OPEN)
        return Open(flags, params);
    if (!m_open.contains(deviceId))
        return Mci::ERR_INVALID_DEVICE_ID;
    switch (command) {
    case Mci::CLOSE:
        m_open.erase(deviceId);
        return 0;
    case Mci::SET:
        if ((flags & Mci::SET_TIME_FORMAT) != 0 && params.TimeFormat != Mci::FORMAT_TMSF)
            return Mci::ERR_OUTOFRANGE;
        if ((flags & Mci::SET_DOOR_OPEN) != 0)
            RemoveDisc();
        return 0;
    case Mci::STATUS:
        return Status(flags, params);
    case Mci::PLAY:
        return Play(flags, params);
    case Mci::STOP:
        if (m_starts.empty())
            return Mci::ERR_DEVICE_NOT_READY;
        m_playing = false;
        return 0;
    default:
        return Mci::ERR_OUTOFRANGE;
    }
}

uint32_t SimulatedCdDrive::Open(uint32_t flags, MciParams &params)
{
    if (!m_hasDrive)
        return Mci::ERR_INVALID_DEVICE_NAME;
    if ((flags & Mci::OPEN_TYPE) != 0 &&
        params.DeviceType.compare(u"cdaudio", Qt::CaseInsensitive) != 0)
        return Mci::ERR_INVALID_DEVICE_NAME;
    const bool shareable = (flags & Mci::OPEN_SHAREABLE) != 0;
    if (!m_open.empty() && !(shareable && m_openShareable))
        return Mci::ERR_MUST_USE_SHAREABLE;
    m_openShareable = shareable;
    params.DeviceId = m_nextId++;
    m_open.insert(params.DeviceId);
    return 0;
}

uint32_t SimulatedCdDrive::Status(uint32_t flags, MciParams &params) const
{
    if (m_starts.empty())
        return Mci::ERR_DEVICE_NOT_READY;
    if ((flags & Mci::STATUS_ITEM) == 0)
        return Mci::ERR_OUTOFRANGE;
    const int tracks = int(m_starts.size()) - 1;
    switch (params.Item) {
    case Mci::STATUS_NUMBER_OF_TRACKS:
        params.ReturnValue = uint32_t(tracks);
        return 0;
    case Mci::STATUS_POSITION:
        params.ReturnValue = PositionTmsf();
        return 0;
    case Mci::STATUS_MODE:
        params.ReturnValue = m_playing ? Mci::MODE_PLAY : Mci::MODE_STOP;
        return 0;
    case Mci::STATUS_LENGTH:
        if ((flags & Mci::TRACK) == 0) {
            params.ReturnValue = MsfOf(Leadout());
            return 0;
        }
        if (params.Track < 1 || params.Track > uint32_t(tracks))
            return Mci::ERR_OUTOFRANGE;
        params.ReturnValue = MsfOf(m_starts[params.Track] - m_starts[params.Track - 1]);
        return 0;
    default:
        return Mci::ERR_OUTOFRANGE;
    }
}

uint32_t SimulatedCdDrive::Play(uint32_t flags, const MciParams &params)
{
    if (m_starts.empty())
        return Mci::ERR_DEVICE_NOT_READY;
    const int64_t from = (flags & Mci::FROM) != 0 ? FrameOf(params.From) : m_position / kUnit;
    const int64_t to = (flags & Mci::TO) != 0 ? FrameOf(params.To) : Leadout();
    if (from < 0 || to < 0 || from > to)
        return Mci::ERR_OUTOFRANGE;
    if ((flags & Mci::FROM) != 0)
        m_position = from * kUnit;
    m_playEnd = to;
    m_playing = from < to;
    return 0;
}

QString SimulatedCdDrive::ErrorText(uint32_t error) const
{
    switch (error) {
    case Mci::ERR_INVALID_DEVICE_ID:
        return QStringLiteral("The device id is not one of an open device.");
    case Mci::ERR_INVALID_DEVICE_NAME:
        return QStringLiteral("There is no CD audio device on this computer.");
    case Mci::ERR_DEVICE_NOT_READY:
        return QStringLiteral("The device is not ready.");
    case Mci::ERR_OUTOFRANGE:
        return QStringLiteral("The position is not on the disc.");
    case Mci::ERR_MUST_USE_SHAREABLE:
        return QStringLiteral("The device is in use; open it as shareable.");
    case Mci::ERR_HARDWARE:
        return QStringLiteral("The drive reported a hardware error.");
    default:
        return QStringLiteral("Unknown CD audio error.");
    }
}
