#pragma once
// MediaPlayer: plays one media file at a time.
//
// Events arrive on the main thread through the listener. Only a file that
// played to its end reports the state change from 2 (playing) to 0 (stopped);
// stopping reports nothing.

#include <QString>

class MediaPlayer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void PlayStateChange(int oldState, int newState) = 0;
    };

    virtual ~MediaPlayer() = default;
    virtual void SetListener(Listener *listener) = 0;
    // Opens the file; returns false with a reason when it cannot be played.
    virtual bool SetFileName(const QString &path, QString *error) = 0;
    virtual bool Play(QString *error) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
};
