#pragma once
// MediaPlayer: plays one media file at a time (the form's ActiveMovie1).
//
// SetFileName() opens the file and readies it for playing; it returns only
// when the file is ready or has failed (at most about 5 s), so an unreadable
// file fails there with a reason a person can read. Play() starts or resumes,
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
// answer -1 and empty tags.

#include <QString>

// What a file's tags say about it; a field the file does not fill is empty.
struct MediaTags
{
    QString Title;
    QString Artist;
    QString Album;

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
};
