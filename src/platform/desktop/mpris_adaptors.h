#pragma once
// The two D-Bus interfaces of the MPRIS object, as Qt D-Bus adaptors over
// MediaControls: org.mpris.MediaPlayer2 (the application) and
// org.mpris.MediaPlayer2.Player (playback). Properties are read from the
// controls at each request. Commands are queued: each runs from the event
// loop after the call's reply has gone out (see MprisService); OpenUri checks
// its URI first, so a URI it refuses gets an error reply instead.
//
// Each adaptor is owned by the object it is exported on. Main thread only;
// the controls must outlive both.

#include "desktop/media_controls.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The Metadata map of a track: mpris:trackid as an object path, and
// xesam:url, xesam:title, xesam:artist (a list of one), xesam:album and
// mpris:length (microseconds) when the track has them.
QVariantMap MprisMetadata(const MediaTrack &track);

class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    MprisRootAdaptor(MediaControls &controls, QObject *parent);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return MediaControls::Identity(); }
    QString DesktopEntry() const { return MediaControls::DesktopEntry(); }
    QStringList SupportedUriSchemes() const { return MediaControls::SupportedUriSchemes(); }
    QStringList SupportedMimeTypes() const { return MediaControls::SupportedMimeTypes(); }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MediaControls &m_controls;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    // context: the object the adaptor is exported on, which Qt D-Bus gives
    // the context of each call (see QDBusContext).
    MprisPlayerAdaptor(MediaControls &controls, const QDBusContext &context, QObject *parent);

    QString PlaybackStatus() const { return m_controls.Snapshot().PlaybackStatus; }
    QString LoopStatus() const { return m_controls.Snapshot().LoopStatus; }
    void SetLoopStatus(const QString &status) { m_controls.SetLoopStatus(status); }
    // Items play at their own speed only; a rate written is ignored.
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    bool Shuffle() const { return m_controls.Snapshot().Shuffle; }
    void SetShuffle(bool shuffle) { m_controls.SetShuffle(shuffle); }
    QVariantMap Metadata() const { return MprisMetadata(m_controls.Snapshot().Track); }
    double Volume() const { return m_controls.Snapshot().Volume; }
    void SetVolume(double volume) { m_controls.SetVolume(volume); }
    qlonglong Position() const { return m_controls.Position(); }
    bool CanGoNext() const { return m_controls.Snapshot().CanGoNext; }
    bool CanGoPrevious() const { return m_controls.Snapshot().CanGoPrevious; }
    bool CanPlay() const { return m_controls.Snapshot().CanPlay; }
    bool CanPause() const { return m_controls.Snapshot().CanPause; }
    bool CanSeek() const { return m_controls.Snapshot().CanSeek; }
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Within the playing file (see MediaControls); nothing for a live stream.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    // A file:// URI of an audio file or an http(s) URL of a stream: appended
    // to the list and, when no run is active, played alone. Any other URI gets
    // an InvalidArgs error (MediaControls::EntryToOpen gives its text).
    void OpenUri(const QString &uri);

Q_SIGNALS:
    // Declared for introspection; MprisService sends it when the position
    // jumps (MediaControls::seeked).
    void Seeked(qlonglong position);

private:
    MediaControls &m_controls;
    const QDBusContext &m_context;
};
