#include "mpris_service.h"

#include "mpris_adaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.cantorix");

} // namespace

MprisService::MprisService(MediaControls &controls, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_controls(controls), m_bus(bus)
{
    new MprisRootAdaptor(m_controls, this);
    new MprisPlayerAdaptor(m_controls, *this, this);
}

MprisService::~MprisService()
{
    if (!m_bus.isConnected())
        return;
    if (!m_serviceName.isEmpty())
        m_bus.unregisterService(m_serviceName);
    if (m_objectRegistered)
        m_bus.unregisterObject(kObjectPath);
}

void MprisService::Report(const QString &line)
{
    if (m_reported)
        return;
    m_reported = true;
    std::fputs((QStringLiteral("cantorix: ") + line + QLatin1Char('\n')).toLocal8Bit().constData(),
               stderr);
}

bool MprisService::Start()
{
    if (!m_serviceName.isEmpty())
        return true;
    if (!m_bus.isConnected()) {
        Report(QStringLiteral("no D-Bus session bus; media keys and MPRIS are off"));
        return false;
    }
    if (!m_objectRegistered) {
        m_objectRegistered =
            m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
        if (!m_objectRegistered) {
            Report(
                QStringLiteral("cannot register the MPRIS object; media keys and MPRIS are off"));
            return false;
        }
    }

    // A second player on the desktop takes an instance name, as MPRIS allows.
    QDBusConnectionInterface *bus = m_bus.interface();
    for (const QString &name :
         {kBusName, kBusName + QStringLiteral(".instance") +
                        QString::number(QCoreApplication::applicationPid())}) {
        if (!bus)
            break;
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_serviceName = name;
            break;
        }
    }
    if (m_serviceName.isEmpty()) {
        m_bus.unregisterObject(kObjectPath);
        m_objectRegistered = false;
        Report(QStringLiteral("cannot own the bus name ") + kBusName +
               QStringLiteral("; media keys and MPRIS are off"));
        return false;
    }

    m_published = m_controls.Snapshot();
    connect(&m_controls, &MediaControls::changed, this, &MprisService::PublishChanges);
    connect(&m_controls, &MediaControls::seeked, this, &MprisService::PublishSeek);
    return true;
}

void MprisService::PublishChanges()
{
    const MediaSnapshot now = m_controls.Snapshot();
    QVariantMap changed;
    const auto note = [&changed](const char *name, bool differs, const QVariant &value) {
        if (differs)
            changed.insert(QLatin1String(name), value);
    };
    const MediaSnapshot &was = m_published;
    note("PlaybackStatus", now.PlaybackStatus != was.PlaybackStatus, now.PlaybackStatus);
    note("Metadata", now.Track != was.Track, MprisMetadata(now.Track));
    note("Volume", now.Volume != was.Volume, now.Volume);
    note("LoopStatus", now.LoopStatus != was.LoopStatus, now.LoopStatus);
    note("Shuffle", now.Shuffle != was.Shuffle, now.Shuffle);
    note("CanGoNext", now.CanGoNext != was.CanGoNext, now.CanGoNext);
    note("CanGoPrevious", now.CanGoPrevious != was.CanGoPrevious, now.CanGoPrevious);
    note("CanPlay", now.CanPlay != was.CanPlay, now.CanPlay);
    note("CanPause", now.CanPause != was.CanPause, now.CanPause);
    note("CanSeek", now.CanSeek != was.CanSeek, now.CanSeek);
    m_published = now;
    if (changed.isEmpty())
        return;

    QDBusMessage message =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << kPlayerInterface << changed << QStringList();
    m_bus.send(message);
}

void MprisService::PublishSeek(qint64 position)
{
    QDBusMessage message =
        QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
    message << qlonglong(position);
    m_bus.send(message);
}
