#pragma once
// MediaPlayer: plays one media file or stream at a time (the form's
// ActiveMovie1). A stream is an http:// or https:// URL (see StreamUrl).
//
// SetFileName() opens the file and readies it for playing; it returns only
// when the file is ready or has failed, so an unreadable file fails there
// with a reason a person can read. The real player waits with the event loop
// running (the window stays alive meanwhile): a Stop() or another
// SetFileName() called from there overtakes the open, which then fails with
// an empty reason; so may Play() while it waits for a start. Play() starts or resumes,
// Pause() holds the position, Stop() stops and reports nothing. While the
// sound output is missing (a sound server restarting), both may succeed and
// leave the file to start once the output is back; an output that does not
// come back is reported once, as PlaybackFailed.
//
// Events reach the listener on the main thread, from the event loop, never
// from inside a call of this interface: a file that played to its end reports
// PlayStateChange(2, 0); a file that fails while playing (a truncated or
// corrupt stream) reports PlaybackFailed with the reason. Events that belong
// to a file already stopped or replaced are dropped. Main thread only; the
// listener is not owned.
//
// While a file is open and neither stopped nor ended, Position(), Duration()
// and Tags() describe it (for the desktop's media controls); otherwise they
// answer -1 and empty tags. A stream's now-playing title changes while it
// plays: TagsChanged() tells.

#include <QString>

// What a file's tags say about it; a field the file does not fill is empty.
struct MediaTags
{
    QString Title;
    QString Artist;
    QString Album;
    // A stream's now-playing title as the station sends it (ICY StreamTitle,
    // or the stream's artist and title tags as "Artist - Title"), made plain
    // text by NowPlaying::PlainText. Empty for files.
    QString NowPlaying;

    bool operator==(const MediaTags &) const = default;
};

class MediaPlayer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // oldState 2 (playing) to newState 0 (stopped): the file has ended.
        virtual void PlayStateChange(int oldState, int newState) = 0;
        virtual void PlaybackFailed(const QString &reason) = 0;
        // The playing item's Tags() changed (a station's new title).
        virtual void TagsChanged() {}
    };

    virtual ~MediaPlayer() = default;
    virtual void SetListener(Listener *listener) = 0;
    // False with the reason in *error when the file cannot be played.
    virtual bool SetFileName(const QString &path, QString *error) = 0;
    // False with the reason in *error when playing cannot start.
    virtual bool Play(QString *error) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // How far the open file has played and how long it is, in microseconds;
    // -1 when there is no such file or it does not say.
    virtual qint64 Position() const { return -1; }
    virtual qint64 Duration() const { return -1; }
    // The open file's tags, as read while it was opened.
    virtual MediaTags Tags() const { return {}; }
    // Any thread: asks an open, a start or a reconnection under way to give
    // up soon; the call waiting for it then fails. Later calls are not
    // affected.
    virtual void Interrupt() {}
    // Whether the open item can move to another position: false for a live
    // stream and when nothing is open.
    virtual bool CanSeek() const { return false; }
    // Moves the open item to position (microseconds from its start); false
    // when it cannot.
    virtual bool SeekTo(qint64 /*position*/) { return false; }
};
