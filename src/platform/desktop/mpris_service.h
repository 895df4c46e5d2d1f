#pragma once
// MprisService: the player's MPRIS 2 interface on D-Bus, through which the
// desktop's media keys, sound menu and remotes such as playerctl steer it.
//
// Start() registers the object /org/mpris/MediaPlayer2 with the interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player and takes the bus
// name org.mpris.MediaPlayer2.cantorix; when another player already holds
// it, org.mpris.MediaPlayer2.cantorix.instance<pid>.
//
// Method calls are queued: each command runs from the event loop after its
// reply has gone out, so a caller never waits on a modal question or on the
// pause before an item, and Quit never tears the program down inside a call.
// OpenUri answers a URI it refuses with an error. Property writes (Volume,
// LoopStatus, Shuffle) apply at once. Whenever the controls announce a
// change, the Player properties that differ from the last ones published go
// out in one PropertiesChanged signal; when Seek Next or Seek Previous has
// started another item, Seeked(0) follows it.
//
// Position is read from the media player at each request (clients poll it).
// Seek and SetPosition move within the playing file (CanSeek), not within a
// live stream.
//
// Main thread only. The controls are not owned and must outlive this object.

#include "desktop/media_controls.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

// The adaptors are exported on this object, so Qt D-Bus keeps the context
// of their calls here.
class MprisService : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    explicit MprisService(MediaControls &controls,
                          const QDBusConnection &bus = QDBusConnection::sessionBus(),
                          QObject *parent = nullptr);
    ~MprisService() override;

    // Publishes the interface. False when the bus is not connected or no name
    // could be taken; the reason goes to standard error, once per service.
    bool Start();
    // The bus name taken by Start(); empty before, or after a failed start.
    const QString &ServiceName() const { return m_serviceName; }

private:
    void Report(const QString &line);
    void PublishChanges();
    void PublishSeek(qint64 position);

    MediaControls &m_controls;
    QDBusConnection m_bus;
    MediaSnapshot m_published;
    QString m_serviceName;
    bool m_objectRegistered = false;
    bool m_reported = false;
};
