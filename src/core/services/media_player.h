#pragma once
// MediaPlayer: plays one media file at a time (the form's ActiveMovie1).
//
// SetFileName() opens the file and readies it for playing; it returns only
// when the file is ready or has failed (at most about 5 s), so an unreadable
// file fails there with a reason a person can read. Play() starts or resumes,
// Pause() holds the position, Stop() stops and reports nothing.
//
// Events reach the listener on the main thread, from the event loop, never
// from inside a call of this interface: a file that played to its end reports
// PlayStateChange(2, 0); a file that fails while playing (a truncated or
// corrupt stream) reports PlaybackFailed with the reason. Events that belong
// to a file already stopped or replaced are dropped. Main thread only; the
// listener is not owned.

#include <QString>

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
};
