#include "mpris_adaptors.h"

namespace {

// Runs a command from the event loop, after the D-Bus reply; dropped when the
// controls are gone by then.
void Later(MediaControls &controls, void (MediaControls::*command)())
{
    QMetaObject::invokeMethod(
        &controls, [&controls, command] { (controls.*command)(); }, Qt::QueuedConnection);
}

} // namespace

QVariantMap MprisMetadata(const MediaTrack &track)
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(track.TrackId)));
    if (!track.Url.isEmpty())
        map.insert(QStringLiteral("xesam:url"), track.Url);
    if (!track.Title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), track.Title);
    if (!track.Artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{track.Artist});
    if (!track.Album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), track.Album);
    if (track.Length > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(track.Length));
    return map;
}

MprisRootAdaptor::MprisRootAdaptor(MediaControls &controls, QObject *parent)
    : QDBusAbstractAdaptor(parent), m_controls(controls)
{}

void MprisRootAdaptor::Raise()
{
    Later(m_controls, &MediaControls::Raise);
}

void MprisRootAdaptor::Quit()
{
    Later(m_controls, &MediaControls::Quit);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls &controls, const QDBusContext &context,
                                       QObject *parent)
    : QDBusAbstractAdaptor(parent), m_controls(controls), m_context(context)
{}

void MprisPlayerAdaptor::Next()
{
    Later(m_controls, &MediaControls::Next);
}

void MprisPlayerAdaptor::Previous()
{
    Later(m_controls, &MediaControls::Previous);
}

void MprisPlayerAdaptor::Pause()
{
    Later(m_controls, &MediaControls::Pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    Later(m_controls, &MediaControls::PlayPause);
}

void MprisPlayerAdaptor::Stop()
{
    Later(m_controls, &MediaControls::Stop);
}

void MprisPlayerAdaptor::Play()
{
    Later(m_controls, &MediaControls::Play);
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    MediaControls &controls = m_controls;
    QMetaObject::invokeMethod(
        &controls, [&controls, offset] { controls.Seek(offset); }, Qt::QueuedConnection);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    MediaControls &controls = m_controls;
    QMetaObject::invokeMethod(
        &controls,
        [&controls, track = trackId.path(), position] { controls.SetPosition(track, position); },
        Qt::QueuedConnection);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    QString reason;
    const QString entry = MediaControls::EntryToOpen(uri, &reason);
    if (entry.isEmpty()) {
        if (m_context.calledFromDBus())
            m_context.sendErrorReply(QDBusError::InvalidArgs, reason);
        return;
    }
    MediaControls &controls = m_controls;
    QMetaObject::invokeMethod(
        &controls, [&controls, entry] { controls.OpenEntry(entry); }, Qt::QueuedConnection);
}
