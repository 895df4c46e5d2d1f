#include "media_player_thread.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// How long the end of the program waits for the engine thread.
constexpr unsigned long EndWaitMs = 3000;

} // namespace

// What a notice of the engine player was.
struct MediaPlayerThread::Notice
{
    enum class Kind
    {
        Ended,
        Failed,
        TagsChanged
    };
    Kind kind = Kind::Ended;
    QString reason;
};

// A call whose answer the main thread waits for.
struct MediaPlayerThread::Wait
{
    quint64 id = 0;
    quint64 generation = 0;
    QEventLoop loop;
    std::optional<std::pair<bool, QString>> answer;
};

// What both threads share. The engine thread's jobs hold it, so it outlives
// a MediaPlayerThread destroyed while a job still runs.
struct MediaPlayerThread::Engine : MediaPlayer::Listener
{
    // Lives on the engine thread; jobs are queued calls to it.
    QObject context;
    // Made on the engine thread by the first job, destroyed by the last.
    std::unique_ptr<MediaPlayer> player;
    // The same, for the main thread's questions: set once it is made.
    std::atomic<MediaPlayer *> published{nullptr};
    // The generation the main thread wants now; a job of an older one is
    // skipped.
    std::atomic<quint64> wanted{0};
    // Engine thread: the generation of the job under way, which its notices
    // carry.
    quint64 running = 0;

    // The main thread's side; null once it has gone.
    std::mutex relayMutex;
    MediaPlayerThread *owner = nullptr;

    // Queues fn for the main thread, unless the owner has gone.
    template <typename Fn> void toMain(Fn fn)
    {
        const std::lock_guard<std::mutex> lock(relayMutex);
        if (!owner)
            return;
        QMetaObject::invokeMethod(&owner->m_receiver, std::move(fn), Qt::QueuedConnection);
    }

    void relay(Notice notice)
    {
        const quint64 generation = running;
        MediaPlayerThread *target = nullptr;
        {
            const std::lock_guard<std::mutex> lock(relayMutex);
            target = owner;
        }
        if (!target)
            return;
        toMain([target, generation, notice = std::move(notice)]() mutable {
            if (generation == target->m_generation)
                target->notice(std::move(notice));
        });
    }

    // The engine player's listener, on the engine thread.
    void PlayStateChange(int oldState, int newState) override
    {
        if (oldState == 2 && newState == 0)
            relay({Notice::Kind::Ended, {}});
    }
    void PlaybackFailed(const QString &reason) override { relay({Notice::Kind::Failed, reason}); }
    void TagsChanged() override { relay({Notice::Kind::TagsChanged, {}}); }
};

MediaPlayerThread::MediaPlayerThread(Factory make)
    : m_make(std::move(make)), m_engine(std::make_shared<Engine>())
{
    m_engine->owner = this;
}

MediaPlayerThread::~MediaPlayerThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_engine->relayMutex);
        m_engine->owner = nullptr;
    }
    if (!m_thread)
        return;
    m_engine->wanted = ++m_generation;
    if (MediaPlayer *player = m_engine->published.load())
        player->Interrupt();
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine] {
            engine->published = nullptr;
            engine->player.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (m_thread->wait(EndWaitMs)) {
        delete m_thread;
        return;
    }
    // Stuck inside the engine (a frozen sound server): ending the process
    // ends it; destroying a running QThread would abort instead.
    std::fprintf(stderr, "cantorix: the sound engine did not stop within %lu s; leaving it\n",
                 EndWaitMs / 1000);
}

void MediaPlayerThread::SetListener(Listener *listener)
{
    m_listener = listener;
}

quint64 MediaPlayerThread::overtake()
{
    m_engine->wanted = ++m_generation;
    if (MediaPlayer *player = m_engine->published.load())
        player->Interrupt();
    // Every wait now belongs to an older generation.
    for (Wait *wait : m_waits)
        wait->loop.quit();
    // What was held back for an overtaken wait is old news too.
    m_deferred.clear();
    return m_generation;
}

void MediaPlayerThread::ensureEngine()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("cantorix-engine"));
    m_engine->context.moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine, make = m_make] {
            engine->player = make ? make() : nullptr;
            if (engine->player)
                engine->player->SetListener(engine.get());
            engine->published = engine->player.get();
        },
        Qt::QueuedConnection);
}

void MediaPlayerThread::post(std::function<void(Engine &)> job)
{
    ensureEngine();
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine, generation = m_generation, job = std::move(job)] {
            if (generation != engine->wanted.load())
                return;
            engine->running = generation;
            job(*engine);
        },
        Qt::QueuedConnection);
}

bool MediaPlayerThread::call(const std::function<bool(MediaPlayer &, QString *)> &job,
                             QString *error)
{
    Wait wait;
    wait.id = ++m_calls;
    wait.generation = m_generation;
    MediaPlayerThread *const self = this;
    // The answer comes back as a queued call; the wait it names may have
    // returned already (overtaken), so it is looked up among those under way.
    post([id = wait.id, self, job](Engine &engine) {
        QString reason;
        const bool ok = engine.player ? job(*engine.player, &reason) : false;
        if (!engine.player)
            reason = QStringLiteral("The sound engine could not be started.");
        engine.toMain([id, self, ok, reason] {
            for (Wait *open : self->m_waits) {
                if (open->id == id) {
                    open->answer = std::make_pair(ok, reason);
                    open->loop.quit();
                }
            }
        });
    });
    m_waits.push_back(&wait);
    if (wait.generation == m_generation)
        wait.loop.exec();
    std::erase(m_waits, &wait);
    // Notices that came while waiting follow once the caller has taken the
    // answer.
    if (m_waits.empty() && !m_deferred.empty())
        QMetaObject::invokeMethod(
            &m_receiver, [this] { flushNotices(); }, Qt::QueuedConnection);
    if (wait.generation != m_generation || !wait.answer) {
        if (error)
            error->clear();
        return false;
    }
    if (!wait.answer->first && error)
        *error = wait.answer->second;
    return wait.answer->first;
}

bool MediaPlayerThread::SetFileName(const QString &path, QString *error)
{
    overtake();
    return call(
        [path](MediaPlayer &player, QString *reason) { return player.SetFileName(path, reason); },
        error);
}

bool MediaPlayerThread::Play(QString *error)
{
    return call([](MediaPlayer &player, QString *reason) { return player.Play(reason); }, error);
}

void MediaPlayerThread::Pause()
{
    if (!m_thread)
        return;
    post([](Engine &engine) {
        if (engine.player)
            engine.player->Pause();
    });
}

void MediaPlayerThread::Stop()
{
    if (!m_thread)
        return;
    overtake();
    post([](Engine &engine) {
        if (engine.player)
            engine.player->Stop();
    });
}

void MediaPlayerThread::Interrupt()
{
    if (MediaPlayer *player = m_engine->published.load())
        player->Interrupt();
}

bool MediaPlayerThread::SeekTo(qint64 position)
{
    if (!CanSeek())
        return false;
    post([position](Engine &engine) {
        if (engine.player)
            engine.player->SeekTo(position);
    });
    return true;
}

qint64 MediaPlayerThread::Position() const
{
    const MediaPlayer *player = m_engine->published.load();
    return player ? player->Position() : -1;
}

qint64 MediaPlayerThread::Duration() const
{
    const MediaPlayer *player = m_engine->published.load();
    return player ? player->Duration() : -1;
}

MediaTags MediaPlayerThread::Tags() const
{
    const MediaPlayer *player = m_engine->published.load();
    return player ? player->Tags() : MediaTags{};
}

bool MediaPlayerThread::CanSeek() const
{
    const MediaPlayer *player = m_engine->published.load();
    return player && player->CanSeek();
}

void MediaPlayerThread::notice(Notice notice)
{
    if (!m_waits.empty()) {
        m_deferred.push_back(std::move(notice));
        return;
    }
    if (!m_listener)
        return;
    switch (notice.kind) {
    case Notice::Kind::Ended:
        m_listener->PlayStateChange(2, 0);
        break;
    case Notice::Kind::Failed:
        m_listener->PlaybackFailed(notice.reason);
        break;
    case Notice::Kind::TagsChanged:
        m_listener->TagsChanged();
        break;
    }
}

void MediaPlayerThread::flushNotices()
{
    if (!m_waits.empty())
        return;
    // A listener may start the next item (and wait again) from inside.
    while (!m_deferred.empty() && m_waits.empty()) {
        Notice next = std::move(m_deferred.front());
        m_deferred.erase(m_deferred.begin());
        notice(std::move(next));
    }
}
