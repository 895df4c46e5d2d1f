#pragma once
// MediaPlayerThread: runs a MediaPlayer on an engine thread of its own, so
// that no wait of the player holds up the window: a preroll, a connection to
// a station that never answers, a state change that reaches a stopped sound
// server, GStreamer's first start.
//
// The engine player is made by the factory on the engine thread, at the
// first SetFileName(); the thread starts then, so a start of the program
// pays for neither. Every call of the engine player happens on that thread,
// in the order the main thread made them.
//
// SetFileName() and Play() wait for the engine's answer in a nested event
// loop: the window repaints and every command acts meanwhile. Stop() and
// SetFileName() overtake whatever the engine is doing (the engine player's
// Interrupt()), and the wait of an overtaken call ends at once, false with
// an empty reason. Pause() and Stop() do not wait.
//
// The engine player's notices reach the listener on the main thread, from
// the event loop, and never while one of the waits above is still returning:
// a notice that arrives during a wait is handed on after it. A notice that
// belongs to an open or a file that Stop() or a later SetFileName() replaced
// is dropped.
//
// Position(), Duration(), Tags() and CanSeek() ask the engine player from
// the main thread: it must answer them from any thread without waiting on
// its work (MediaPlayerGst and MediaPlayerOnDemand do).
//
// When destroyed, the engine player is destroyed on its thread, which is
// given a few seconds to end; one stuck in a frozen sound server is left to
// the end of the process rather than hold up its exit.
//
// Main thread only; the listener is not owned.

#include "services/media_player.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class MediaPlayerThread : public MediaPlayer
{
public:
    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;

    explicit MediaPlayerThread(Factory make);
    ~MediaPlayerThread() override;
    MediaPlayerThread(const MediaPlayerThread &) = delete;
    MediaPlayerThread &operator=(const MediaPlayerThread &) = delete;

    void SetListener(Listener *listener) override;
    bool SetFileName(const QString &path, QString *error) override;
    bool Play(QString *error) override;
    void Pause() override;
    void Stop() override;
    void Interrupt() override;
    qint64 Position() const override;
    qint64 Duration() const override;
    MediaTags Tags() const override;
    bool CanSeek() const override;
    bool SeekTo(qint64 position) override;

private:
    struct Engine;
    struct Wait;
    struct Notice;

    // Moves the generation on: what the engine does for an older one is
    // given up and its notices dropped.
    quint64 overtake();
    void ensureEngine();
    // Runs job on the engine thread, with the generation it belongs to.
    void post(std::function<void(Engine &)> job);
    // Posts a call whose answer is waited for; false with *error when it
    // failed or was overtaken.
    bool call(const std::function<bool(MediaPlayer &, QString *)> &job, QString *error);
    void notice(Notice notice);
    void flushNotices();

    Factory m_make;
    Listener *m_listener = nullptr;
    // Shared with the engine thread, which may outlive this object.
    std::shared_ptr<Engine> m_engine;
    QThread *m_thread = nullptr;
    // Receives the engine's answers and notices on the main thread.
    QObject m_receiver;
    quint64 m_generation = 0;
    // Numbers the waited-for calls, so an answer finds its own wait.
    quint64 m_calls = 0;
    // The waits under way, innermost last.
    std::vector<Wait *> m_waits;
    std::vector<Notice> m_deferred;
};
