#pragma once
// MediaControls: the player as the desktop's media controls see it (media
// keys, the sound menu, command-line remotes). It holds no state of its own:
// every command is the Click() of a menu-bar item, so it runs the very
// handler the menus run, and every property is read back from the form's
// controls, where the run's state lives (captions and check marks), and from
// the media player for the playing file's position, length and tags.
//
// A run is active while PlayMenu does not read "&Play"; it is paused while
// PauseMenu reads the paused caption. IsPlaying is not used for either: it is
// false for a moment at every change of item, which a remote must not see as
// a stop. It does decide whether a command can apply now: a remote never
// gets a box it did not ask for, so Pause and Resume do nothing while the
// item is being changed, and Play does nothing while there is nothing to play.
//
// changed() announces that some property may have changed. It is queued and
// coalesced: any number of control changes in one pass of the event loop give
// one changed(), emitted once control is back in the loop, so readers see the
// state the handlers left behind, not one of their intermediate steps.
//
// Main thread only. The form is not owned and must outlive this object.

#include "playlist/playlist_text.h"

#include <QObject>
#include <QString>
#include <QStringList>

class frmMain;

// The current item as a media-control client sees it.
struct MediaTrack
{
    QString TrackId; // a D-Bus object path; NoTrack() when no run is active
    QString Url;     // TrackUrlOf the item; empty when idle
    // The file's title tag while it plays (a station's now-playing title,
    // cut from its artist at " - "), else the item's file name as the list
    // shows it; empty when idle.
    QString Title;
    QString Artist;     // from the file's tags while it plays; else empty
    QString Album;      // likewise
    qint64 Length = -1; // microseconds, while the item plays and its length is known

    bool operator==(const MediaTrack &) const = default;
};

// Every property that can change while the program runs, read at one moment.
struct MediaSnapshot
{
    QString PlaybackStatus; // "Playing", "Paused" or "Stopped"
    MediaTrack Track;
    double Volume = 0.0;    // the slider's position, 0 to 1; 0 while muted
    QString LoopStatus;     // "Playlist" or "None"
    bool Shuffle = false;   // random order
    bool CanGoNext = false; // Next and Previous change the item
    bool CanGoPrevious = false;
    bool CanPlay = false; // Play would start or resume something
    bool CanPause = false;
    // The playing item can move to another position (a file or a CD track
    // of known length; not a live stream, nor while the item changes).
    bool CanSeek = false;

    bool operator==(const MediaSnapshot &) const = default;
};

class MediaControls : public QObject
{
    Q_OBJECT
public:
    explicit MediaControls(frmMain &form, QObject *parent = nullptr);

    // Idle: the Play command, when the list has entries; paused: Resume;
    // otherwise nothing.
    void Play();
    // Playing and not paused: Pause; otherwise nothing.
    void Pause();
    // Idle: as Play; otherwise Pause/Resume, each only when it can apply.
    void PlayPause();
    // A run is active: the Play/Stop toggle stops it; otherwise nothing.
    void Stop();
    // Seek Next and Seek Previous; their handlers ignore them without a run.
    void Next();
    void Previous();
    // Moves the playing item by offset microseconds (back when negative,
    // to its start at most); past its end, as Next. Nothing unless CanSeek.
    void Seek(qint64 offset);
    // Moves the playing item to position, when trackId names it and the
    // position lies within it; otherwise nothing.
    void SetPosition(const QString &trackId, qint64 position);
    // Brings the window back from the tray.
    void Raise();
    // The Exit command, with the questions closing the window asks.
    void Quit();

    // The entry a URI the player can open makes: for a file:// URI of an
    // existing audio file of a type the player plays, its local path; for an
    // http:// or https:// URL that QUrl takes as valid and that names a
    // server, the URL as given (a stream). Otherwise empty, with the reason in
    // *reason: a short text, which quotes the URI only when it is no longer
    // than MaxUriLength (a longer one is refused before anything else).
    static QString EntryToOpen(const QString &uri, QString *reason);
    // Appends such an entry as a file or stream handed to the player is
    // appended, and when no run is active starts one on that entry alone.
    // Anything else (a file that has gone meanwhile) changes nothing.
    void OpenEntry(const QString &entry);
    // The longest URI EntryToOpen considers: a playlist keeps no longer
    // line, so a longer entry could not even be saved.
    static constexpr qsizetype MaxUriLength = PlaylistText::MaxLineBytes;
    // The URL a client is given for a playlist entry: a stream's own URL, the
    // file:// URL of an absolute local path, and nothing for a relative or
    // Windows-style entry (better no URL than a wrong one).
    static QString TrackUrlOf(const QString &entry);

    MediaSnapshot Snapshot() const;
    // How far the current item has played, in microseconds; 0 when nothing
    // plays or the player cannot tell.
    qint64 Position() const;

    // Moves the slider to volume (clamped to 0..1, rounded to the slider's
    // steps); the slider's handling then sets the master volume. Ignored
    // while the slider is disabled (no mixer) or when volume is not a number.
    // While muted, a volume set un-mutes, as moving the slider does.
    void SetVolume(double volume);
    // "Playlist" and "None" set the Loop option. "Track" is ignored: the
    // player repeats whole runs, never a single item. Anything else is ignored.
    void SetLoopStatus(const QString &status);
    void SetShuffle(bool shuffle);

    // Fixed facts about the player. The URI schemes are those OpenUri takes:
    // "file", "http" and "https".
    static QString Identity();
    static QString DesktopEntry();
    static QStringList SupportedUriSchemes();
    static QStringList SupportedMimeTypes();
    // The track id that stands for "no current item".
    static QString NoTrack();

Q_SIGNALS:
    void changed();
    // The position jumped to position (microseconds): a Seek Next or Seek
    // Previous started another item (following the changed() that carries
    // it), or Seek or SetPosition moved within the item.
    void seeked(qint64 position);

private:
    bool RunActive() const;
    bool CanSeekNow() const;
    // The run's current item is a CD track that has started.
    bool CdTrackPlaying() const;
    // The current CD track's length in microseconds; -1 when not known.
    qint64 CdTrackLength() const;
    // The current item's length in microseconds; -1 when not known.
    qint64 Length() const;
    // Moves within the current item and announces where it went.
    void MoveTo(qint64 position);
    bool Paused() const;
    bool Muted() const;
    void ScheduleChanged();
    void NoteSeek();
    void Announce();

    frmMain &m_form;
    bool m_changePending = false;
    // A seek was made while an item played; its item has not started yet.
    bool m_seekPending = false;
};
