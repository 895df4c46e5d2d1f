#pragma once
// Stand-ins for the sound engine that load it (sound/sound_module.h) the
// first time it is used, so that a start pays only for the window:
// MediaPlayerOnDemand at the first file opened, CdDriveOnDemand at the first
// command to the CD device. Until then they answer as an idle player and a
// closed device would. When the module cannot be loaded, opening a file
// fails with the reason, and the CD device answers every command with the
// error of a driver that cannot be loaded.
//
// Each owns the engine object it made. MediaPlayerOnDemand runs on the
// thread that makes its calls (the engine thread, see MediaPlayerThread),
// except Interrupt(), Position(), Duration(), Tags() and CanSeek(), which any
// thread may ask. CdDriveOnDemand runs on the thread that makes its calls
// (the CD drive's thread, see CdDriveThread).

#include "services/mci_device.h"
#include "services/media_player.h"

#include <QString>

#include <atomic>
#include <memory>

class MediaPlayerOnDemand : public MediaPlayer
{
public:
    MediaPlayerOnDemand();
    ~MediaPlayerOnDemand() override;
    MediaPlayerOnDemand(const MediaPlayerOnDemand &) = delete;
    MediaPlayerOnDemand &operator=(const MediaPlayerOnDemand &) = delete;

    void SetListener(Listener *listener) override;
    bool SetFileName(const QString &path, QString *error) override;
    bool Play(QString *error) override;
    void Pause() override;
    void Stop() override;
    void Interrupt() override;
    qint64 Position() const override;
    qint64 Duration() const override;
    MediaTags Tags() const override;
    bool CanSeek() const override;
    bool SeekTo(qint64 position) override;

private:
    std::unique_ptr<MediaPlayer> m_player; // null until the first file
    // m_player for other threads, set once it is made.
    std::atomic<MediaPlayer *> m_published{nullptr};
    Listener *m_listener = nullptr;
};

class CdDriveOnDemand : public MciDevice
{
public:
    // source: as CANTORIX_CD_DEVICE gives it (empty: the default drive).
    explicit CdDriveOnDemand(QString source);
    ~CdDriveOnDemand() override;
    CdDriveOnDemand(const CdDriveOnDemand &) = delete;
    CdDriveOnDemand &operator=(const CdDriveOnDemand &) = delete;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) override;
    QString ErrorText(uint32_t error) const override;

private:
    QString m_source;
    std::unique_ptr<MciDevice> m_drive; // null until the first command
    QString m_loadError;                // why the module did not load
};
