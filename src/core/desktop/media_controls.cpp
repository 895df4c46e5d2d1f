#include "desktop/media_controls.h"

#include "app/frm_main.h"
#include "playback/audio_types.h"
#include "playback/ccd.h"
#include "playback/now_playing.h"
#include "playback/stream_url.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_formats.h"
#include "services/media_player.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMicroseconds = 1000000;

// Whether the media player plays a file at path and a file handed over
// appends it as one entry (rather than reading it as a playlist).
bool IsOpenableAudio(const QString &path)
{
    return !PlaylistFormats::IsPlaylistPath(path) && AudioTypes::IsDropAccepted(path) &&
           AudioTypes::IsMediaExtension(ParsePathParts_::CutPath(path).Extension);
}

} // namespace

MediaControls::MediaControls(frmMain &form, QObject *parent) : QObject(parent), m_form(form)
{
    const auto schedule = [this] { ScheduleChanged(); };
    for (MenuItem *item :
         {m_form.PlayMenu, m_form.PauseMenu, m_form.LoopMenu, m_form.mnuRandomPlay})
        connect(item, &MenuItem::changed, this, schedule);
    connect(m_form.Slider1, &Slider::changed, this, schedule);
    // The status line changes with every new item, so it stands for the track.
    connect(m_form.Label2, &Label::changed, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::rowsRemoved, this, schedule);
    connect(m_form.List2, &QAbstractItemModel::modelReset, this, schedule);
    connect(m_form.MuteMenu, &MenuItem::changed, this, schedule);
    // The window is disabled for the pause before a media item and enabled
    // again just before the item starts, so this notice comes once it has
    // started, with its length and tags, even when the status line stays
    // the same (a one-item run that loops).
    connect(&m_form, &Form::changed, this, schedule);
    connect(&m_form, &frmMain::nowPlayingChanged, this, schedule);
    // Clicked is emitted before the handler runs, so the run's state then
    // tells whether the seek will apply.
    for (MenuItem *item : {m_form.NextMenu, m_form.PrevMenu})
        connect(item, &MenuItem::clicked, this, [this] { NoteSeek(); });
}

bool MediaControls::RunActive() const
{
    return m_form.RunActive();
}

bool MediaControls::Paused() const
{
    return m_form.RunPaused();
}

bool MediaControls::Muted() const
{
    return m_form.MuteMenu->Caption() == QLatin1String("&Un-Mute");
}

void MediaControls::ScheduleChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(this, &MediaControls::Announce, Qt::QueuedConnection);
}

void MediaControls::Announce()
{
    m_changePending = false;
    Q_EMIT changed();
    if (!m_seekPending)
        return;
    // Inside the pause before the new item the seek is still under way;
    // a run that ended meanwhile never got there.
    if (!RunActive()) {
        m_seekPending = false;
    } else if (m_form.IsPlaying) {
        m_seekPending = false;
        Q_EMIT seeked(0);
    }
}

void MediaControls::NoteSeek()
{
    // A seek while the item is being changed is ignored (D21).
    if (!RunActive() || !m_form.IsPlaying)
        return;
    m_seekPending = true;
    ScheduleChanged();
}

// Pause and Resume answer with a box while the sequencer changes item
// (IsPlaying false); from a remote they do nothing then, and Play on an
// empty list does nothing rather than say so in a box.
void MediaControls::Play()
{
    if (!RunActive()) {
        if (m_form.List2->ListCount() > 0)
            m_form.PlayMenu->Click();
    } else if (Paused() && m_form.IsPlaying) {
        m_form.PauseMenu->Click();
    }
}

void MediaControls::Pause()
{
    if (RunActive() && !Paused() && m_form.IsPlaying)
        m_form.PauseMenu->Click();
}

void MediaControls::PlayPause()
{
    if (!RunActive())
        Play();
    else if (m_form.IsPlaying)
        m_form.PauseMenu->Click();
}

void MediaControls::Stop()
{
    if (RunActive())
        m_form.PlayMenu->Click();
}

void MediaControls::Next()
{
    m_form.NextMenu->Click();
}

void MediaControls::Previous()
{
    m_form.PrevMenu->Click();
}

bool MediaControls::CdTrackPlaying() const
{
    return RunActive() && m_form.IsPlaying && m_form.CD && m_form.CurrentItemIsCd();
}

qint64 MediaControls::CdTrackLength() const
{
    const int seconds = m_form.CD ? m_form.CD->Tracks().value(m_form.CurrentTrack - 1, 0) : 0;
    return seconds > 0 ? seconds * kMicroseconds : -1;
}

bool MediaControls::CanSeekNow() const
{
    if (CdTrackPlaying())
        return CdTrackLength() > 0;
    const MediaPlayer *player = m_form.Services().Player;
    return RunActive() && m_form.IsPlaying && player && player->CanSeek();
}

qint64 MediaControls::Length() const
{
    if (CdTrackPlaying())
        return CdTrackLength();
    const MediaPlayer *player = m_form.Services().Player;
    return player ? player->Duration() : -1;
}

void MediaControls::MoveTo(qint64 position)
{
    // A disc moves in whole seconds; what is announced is where it went.
    if (CdTrackPlaying()) {
        const int seconds = int(position / kMicroseconds);
        m_form.CD->SeekInTrack(m_form.CurrentTrack, seconds);
        Q_EMIT seeked(seconds * kMicroseconds);
        return;
    }
    if (m_form.Services().Player->SeekTo(position))
        Q_EMIT seeked(position);
}

void MediaControls::Seek(qint64 offset)
{
    if (!CanSeekNow())
        return;
    const qint64 length = Length();
    const qint64 position = std::max<qint64>(Position() + offset, 0);
    if (length > 0 && position > length) {
        Next();
        return;
    }
    MoveTo(position);
}

void MediaControls::SetPosition(const QString &trackId, qint64 position)
{
    if (!CanSeekNow() || trackId != Snapshot().Track.TrackId || position < 0)
        return;
    const qint64 length = Length();
    if (length > 0 && position > length)
        return;
    MoveTo(position);
}

void MediaControls::Raise()
{
    m_form.RestoreTray->Click();
}

void MediaControls::Quit()
{
    m_form.ExitMenu->Click();
}

QString MediaControls::EntryToOpen(const QString &uri, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QString();
    };
    // Before any parsing, and without quoting it back.
    if (uri.size() > MaxUriLength)
        return refuse(QStringLiteral("The URI is too long."));
    QUrl url(uri, QUrl::StrictMode);
    if (StreamUrl::IsStream(uri)) {
        if (!url.isValid())
            return refuse(QStringLiteral("The URL is not valid: ") + uri);
        if (url.host().isEmpty())
            return refuse(QStringLiteral("The URL names no server: ") + uri);
        return uri;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return refuse(QStringLiteral(
            "Only file:// URIs of local files and http:// or https:// URLs can be opened."));
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return refuse(QStringLiteral("The file is not on this computer."));
    // QUrl would make a network path of a host, "localhost" included.
    url.setHost(QString());
    QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile())
        return refuse(QStringLiteral("There is no file at ") + uri + QLatin1Char('.'));
    if (!IsOpenableAudio(path))
        return refuse(QStringLiteral("The player does not open files of this type: ") + uri);
    return path;
}

void MediaControls::OpenEntry(const QString &entry)
{
    // A file is checked again: it may have gone since the request was answered.
    if (!StreamUrl::IsStream(entry) && (!QFileInfo(entry).isFile() || !IsOpenableAudio(entry)))
        return;
    const int index = m_form.List2->ListCount();
    m_form.OpenHandedFile(entry);
    if (m_form.List2->ListCount() == index + 1)
        m_form.PlayEntryAlone(index);
}

QString MediaControls::TrackUrlOf(const QString &entry)
{
    if (StreamUrl::IsStream(entry))
        return entry.trimmed();
    if (entry.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(entry).toString(QUrl::FullyEncoded);
    return QString();
}

qint64 MediaControls::Position() const
{
    if (CdTrackPlaying())
        return std::max(m_form.CD->SecondsIntoTrack(m_form.CurrentTrack), 0) * kMicroseconds;
    const MediaPlayer *player = m_form.Services().Player;
    if (!RunActive() || !m_form.IsPlaying || !player)
        return 0;
    return std::max<qint64>(player->Position(), 0);
}

MediaSnapshot MediaControls::Snapshot() const
{
    MediaSnapshot s;
    const bool active = RunActive();
    s.PlaybackStatus = !active    ? QStringLiteral("Stopped")
                       : Paused() ? QStringLiteral("Paused")
                                  : QStringLiteral("Playing");

    s.Track.TrackId = NoTrack();
    if (active && m_form.QueueIndex >= 0 && m_form.QueueIndex < m_form.PlayQueue.size()) {
        const QString path = m_form.PlayQueue.at(m_form.QueueIndex);
        s.Track.TrackId =
            QStringLiteral("/org/cantorix/Track/") + QString::number(m_form.QueueIndex);
        s.Track.Title = ParsePathParts_::DisplayName(path);
        s.Track.Url = TrackUrlOf(path);
        // Only once the item has started does the player hold its file.
        if (CdTrackPlaying()) {
            s.Track.Length = CdTrackLength();
        } else if (const MediaPlayer *player = m_form.Services().Player;
                   player && m_form.IsPlaying) {
            const MediaTags tags = player->Tags();
            if (!tags.Title.isEmpty())
                s.Track.Title = tags.Title;
            s.Track.Artist = tags.Artist;
            s.Track.Album = tags.Album;
            // A station's "Artist - Title" is what plays now.
            if (!tags.NowPlaying.isEmpty()) {
                const NowPlaying::Parts parts = NowPlaying::Split(tags.NowPlaying);
                s.Track.Title = parts.Title;
                s.Track.Artist = parts.Artist;
            }
            s.Track.Length = std::max<qint64>(player->Duration(), -1);
        }
    }

    const Slider &slider = *m_form.Slider1;
    const int span = slider.Max() - slider.Min();
    s.Volume = span > 0 && !Muted() ? double(slider.Value() - slider.Min()) / span : 0.0;
    s.LoopStatus = m_form.LoopMenu->Checked() ? QStringLiteral("Playlist") : QStringLiteral("None");
    s.Shuffle = m_form.mnuRandomPlay->Checked();
    // The menus enable the seek items from the run's state only when they
    // open, so their enabled state is stale here; the rule itself is read.
    s.CanGoNext = active;
    s.CanGoPrevious = active;
    s.CanPlay = active || m_form.List2->ListCount() > 0;
    s.CanPause = active;
    s.CanSeek = CanSeekNow();
    return s;
}

void MediaControls::SetVolume(double volume)
{
    Slider &slider = *m_form.Slider1;
    if (!slider.Enabled() || std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    const int value = slider.Min() + int(std::lround(volume * (slider.Max() - slider.Min())));
    // A new value un-mutes through the slider's own handling; the same value
    // changes nothing there, so the Mute toggle un-mutes instead.
    if (value == slider.Value() && Muted())
        m_form.MuteMenu->Click();
    else
        slider.SetValue(value);
}

void MediaControls::SetLoopStatus(const QString &status)
{
    bool loop = false;
    if (status == QLatin1String("Playlist"))
        loop = true;
    else if (status != QLatin1String("None"))
        return;
    if (m_form.LoopMenu->Checked() != loop)
        m_form.LoopMenu->Click();
}

void MediaControls::SetShuffle(bool shuffle)
{
    if (m_form.mnuRandomPlay->Checked() != shuffle)
        m_form.mnuRandomPlay->Click();
}

QString MediaControls::Identity()
{
    return frmMain::AppTitle();
}

QString MediaControls::DesktopEntry()
{
    return QStringLiteral("cantorix");
}

QStringList MediaControls::SupportedUriSchemes()
{
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
}

QStringList MediaControls::SupportedMimeTypes()
{
    return AudioTypes::MimeTypes();
}

QString MediaControls::NoTrack()
{
    return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
}
