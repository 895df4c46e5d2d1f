#include "sound_on_demand.h"

#include "on_demand_module.h"
#include "sound_module.h"

#include <utility>

namespace {

template <typename Function> Function Resolve(const char *symbol, QString *error)
{
    return reinterpret_cast<Function>(
        OnDemandModule::Resolve(QLatin1String(SoundModule::ModuleName), symbol, error));
}

} // namespace

MediaPlayerOnDemand::MediaPlayerOnDemand() = default;
MediaPlayerOnDemand::~MediaPlayerOnDemand() = default;

void MediaPlayerOnDemand::SetListener(Listener *listener)
{
    m_listener = listener;
    if (m_player)
        m_player->SetListener(listener);
}

bool MediaPlayerOnDemand::SetFileName(const QString &path, QString *error)
{
    if (!m_player) {
        QString why;
        const auto make =
            Resolve<SoundModule::MakePlayerFunction>(SoundModule::MakePlayerSymbol, &why);
        if (!make) {
            *error = QStringLiteral("The sound engine could not be loaded: ") + why;
            return false;
        }
        m_player.reset(make());
        m_player->SetListener(m_listener);
        m_published = m_player.get();
    }
    return m_player->SetFileName(path, error);
}

bool MediaPlayerOnDemand::Play(QString *error)
{
    if (!m_player) {
        *error = QStringLiteral("No file is open.");
        return false;
    }
    return m_player->Play(error);
}

void MediaPlayerOnDemand::Pause()
{
    if (m_player)
        m_player->Pause();
}

void MediaPlayerOnDemand::Stop()
{
    if (m_player)
        m_player->Stop();
}

void MediaPlayerOnDemand::Interrupt()
{
    if (MediaPlayer *player = m_published.load())
        player->Interrupt();
}

qint64 MediaPlayerOnDemand::Position() const
{
    const MediaPlayer *player = m_published.load();
    return player ? player->Position() : -1;
}

qint64 MediaPlayerOnDemand::Duration() const
{
    const MediaPlayer *player = m_published.load();
    return player ? player->Duration() : -1;
}

MediaTags MediaPlayerOnDemand::Tags() const
{
    const MediaPlayer *player = m_published.load();
    return player ? player->Tags() : MediaTags{};
}

bool MediaPlayerOnDemand::CanSeek() const
{
    const MediaPlayer *player = m_published.load();
    return player && player->CanSeek();
}

bool MediaPlayerOnDemand::SeekTo(qint64 position)
{
    return m_player && m_player->SeekTo(position);
}

CdDriveOnDemand::CdDriveOnDemand(QString source) : m_source(std::move(source)) {}
CdDriveOnDemand::~CdDriveOnDemand() = default;

uint32_t CdDriveOnDemand::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                                      MciParams &params)
{
    if (!m_drive && m_loadError.isEmpty()) {
        const auto make =
            Resolve<SoundModule::MakeCdDriveFunction>(SoundModule::MakeCdDriveSymbol, &m_loadError);
        if (make)
            m_drive.reset(make(&m_source));
        else
            qWarning("cantorix: no CD device: %s", qUtf8Printable(m_loadError));
    }
    if (!m_drive)
        return Mci::ERR_CANNOT_LOAD_DRIVER;
    return m_drive->SendCommand(deviceId, command, flags, params);
}

QString CdDriveOnDemand::ErrorText(uint32_t error) const
{
    if (m_drive)
        return m_drive->ErrorText(error);
    if (error == Mci::ERR_CANNOT_LOAD_DRIVER)
        return QStringLiteral("The CD drive, or what plays it, could not be opened. Check that you "
                              "may read the drive.");
    return QStringLiteral("The CD audio device is not open. Open it before sending it commands.");
}
