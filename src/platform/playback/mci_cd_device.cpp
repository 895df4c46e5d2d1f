#include "mci_cd_device.h"

#include <cstdlib>

struct MciCdDevice::Unit
{
    // Declared first so that it goes last: the player may use it until then.
    Drive drive;
    std::unique_ptr<Player> player;
};

MciCdDevice::MciCdDevice(const QString &source) : m_source(source.toLocal8Bit()) {}

MciCdDevice::~MciCdDevice()
{
    while (!m_units.empty())
        Close(m_units.begin()->first);
}

uint32_t MciCdDevice::OpenDevice(uint32_t flags, MciParams &params)
{
    if ((flags & Mci::OPEN_TYPE) != 0 &&
        params.DeviceType.compare(u"cdaudio", Qt::CaseInsensitive) != 0)
        return Mci::ERR_INVALID_DEVICE_NAME;
    const bool shareable = (flags & Mci::OPEN_SHAREABLE) != 0;
    if (!m_units.empty() && !(shareable && m_openShareable))
        return Mci::ERR_MUST_USE_SHAREABLE;

    auto unit = std::make_unique<Unit>();
    Drive &drive = unit->drive;
    if (m_source.isEmpty()) {
        char *name = cdio_get_default_device(nullptr);
        if (name == nullptr)
            return Mci::ERR_INVALID_DEVICE_NAME;
        drive.source = name;
        std::free(name);
        drive.driver = DRIVER_DEVICE;
    } else {
        drive.source = m_source;
        drive.driver = DRIVER_UNKNOWN;
    }
    drive.cdio.reset(cdio_open(drive.source.constData(), drive.driver));
    if (!drive.cdio)
        return m_source.isEmpty() ? Mci::ERR_CANNOT_LOAD_DRIVER : Mci::ERR_INVALID_DEVICE_NAME;
    uint32_t error = 0;
    unit->player = NewPlayer(drive, error);
    if (!unit->player)
        return error != 0 ? error : Mci::ERR_CANNOT_LOAD_DRIVER;

    m_openShareable = shareable;
    params.DeviceId = m_nextId++;
    m_units.emplace(params.DeviceId, std::move(unit));
    return 0;
}

uint32_t MciCdDevice::Close(uint32_t deviceId)
{
    const auto found = m_units.find(deviceId);
    if (found == m_units.end())
        return Mci::ERR_INVALID_DEVICE_ID;
    found->second->player->Halt(-1);
    m_units.erase(found);
    return 0;
}

uint32_t MciCdDevice::Eject(Unit &unit)
{
    Drive &drive = unit.drive;
    unit.player->Halt(-1);
    // The kernel refuses to eject a drive that is open elsewhere, so this
    // device lets go of it first and opens it again after.
    drive.cdio.reset();
    const driver_return_code_t ejected = cdio_eject_media_drive(drive.source.constData());
    drive.cdio.reset(cdio_open(drive.source.constData(), drive.driver));
    return ejected == DRIVER_OP_SUCCESS ? 0 : Mci::ERR_HARDWARE;
}

uint32_t MciCdDevice::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                                  MciParams &params)
{
    if (command == Mci::OPEN)
        return OpenDevice(flags, params);
    if (command == Mci::CLOSE)
        return Close(deviceId);
    const auto found = m_units.find(deviceId);
    if (found == m_units.end())
        return Mci::ERR_INVALID_DEVICE_ID;
    Unit &unit = *found->second;
    Player &player = *unit.player;

    if (command == Mci::SET) {
        if ((flags & Mci::SET_TIME_FORMAT) != 0 && params.TimeFormat != Mci::FORMAT_TMSF)
            return Mci::ERR_OUTOFRANGE;
        if ((flags & Mci::SET_DOOR_OPEN) != 0)
            return Eject(unit);
        return 0;
    }

    CdToc toc;
    if (!CdToc::Read(unit.drive.cdio.get(), toc))
        return Mci::ERR_DEVICE_NOT_READY;
    lsn_t now = 0;
    uint32_t error = 0;

    switch (command) {
    case Mci::STATUS:
        if ((flags & Mci::STATUS_ITEM) == 0)
            return Mci::ERR_OUTOFRANGE;
        switch (params.Item) {
        case Mci::STATUS_NUMBER_OF_TRACKS:
            params.ReturnValue = uint32_t(toc.Count());
            return 0;
        case Mci::STATUS_LENGTH:
            if ((flags & Mci::TRACK) == 0) {
                params.ReturnValue = CdMsf(toc.Leadout() - toc.Starts.front());
                return 0;
            } else {
                const int index = int(params.Track) - toc.FirstTrack;
                if (index < 0 || index >= toc.Count())
                    return Mci::ERR_OUTOFRANGE;
                params.ReturnValue =
                    CdMsf(toc.Starts[size_t(index) + 1] - toc.Starts[size_t(index)]);
                return 0;
            }
        case Mci::STATUS_POSITION:
            error = player.Position(toc, now);
            if (error != 0)
                return error;
            params.ReturnValue = toc.ToTmsf(now);
            return 0;
        case Mci::STATUS_MODE:
            // The position read brings the player's state up to date.
            error = player.Position(toc, now);
            if (error != 0)
                return error;
            params.ReturnValue = player.Playing() ? Mci::MODE_PLAY : Mci::MODE_STOP;
            return 0;
        default:
            return Mci::ERR_OUTOFRANGE;
        }

    case Mci::STOP:
        error = player.Position(toc, now);
        if (error == 0)
            player.Stop(now);
        return error;

    case Mci::PLAY: {
        error = player.Position(toc, now);
        if (error != 0)
            return error;
        const bool hasFrom = (flags & Mci::FROM) != 0;
        const bool hasTo = (flags & Mci::TO) != 0;
        const lsn_t from = hasFrom ? toc.FromTmsf(params.From) : now;
        const lsn_t to = hasTo ? toc.FromTmsf(params.To) : toc.AudioEnd(from);
        if (from < 0 || to < 0 || from > to)
            return Mci::ERR_OUTOFRANGE;
        if (from == to) {
            // Nothing to play: a move, or a play at the end of the disc.
            player.Halt(from);
            return 0;
        }
        return player.Play(toc, from, to, !hasFrom && !hasTo);
    }

    default:
        return Mci::ERR_OUTOFRANGE;
    }
}

QString MciCdDevice::ErrorText(uint32_t error) const
{
    switch (error) {
    case 0:
        return QStringLiteral("The command succeeded.");
    case Mci::ERR_INVALID_DEVICE_ID:
        return QStringLiteral(
            "The CD audio device is not open. Open it before sending it commands.");
    case Mci::ERR_HARDWARE:
        return QStringLiteral("The CD drive failed to carry out the command. Check the drive and "
                              "the disc.");
    case Mci::ERR_INVALID_DEVICE_NAME:
        return QStringLiteral("No CD drive was found, or the named device is not a CD drive.");
    case Mci::ERR_CANNOT_LOAD_DRIVER:
        return QStringLiteral("The CD drive, or what plays it, could not be opened. Check that you "
                              "may read the drive.");
    case Mci::ERR_DEVICE_NOT_READY:
        return QStringLiteral("The CD drive is not ready. Insert an audio CD and try again.");
    case Mci::ERR_OUTOFRANGE:
        return QStringLiteral("The position or value is outside the disc's range.");
    case Mci::ERR_MUST_USE_SHAREABLE:
        return QStringLiteral("The CD audio device is already in use. Open it as shareable.");
    default:
        return QStringLiteral("Unknown CD audio device error %1.").arg(error);
    }
}
