#include "cd_drive_thread.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// How long the end of the program waits for the device's thread.
constexpr unsigned long EndWaitMs = 3000;

} // namespace

// What both threads share. The device thread's jobs hold it, so it outlives
// a CdDriveThread destroyed while a job still runs.
struct CdDriveThread::Engine
{
    // Lives on the device's thread; jobs are queued calls to it.
    QObject context;
    // Made on the device's thread by the first job, destroyed by the last.
    std::unique_ptr<MciDevice> device;

    // Main thread only: calls posted and not answered yet, and whether one
    // of them outlasted the limit.
    int outstanding = 0;
    bool hung = false;

    // The main thread's side; null once it has gone.
    std::mutex relayMutex;
    CdDriveThread *owner = nullptr;

    // Queues fn for the main thread, unless the owner has gone.
    template <typename Fn> void toMain(Fn fn)
    {
        const std::lock_guard<std::mutex> lock(relayMutex);
        if (owner)
            QMetaObject::invokeMethod(&owner->m_receiver, std::move(fn), Qt::QueuedConnection);
    }
};

CdDriveThread::CdDriveThread(Factory make, std::chrono::milliseconds limit)
    : m_make(std::move(make)), m_limit(limit), m_engine(std::make_shared<Engine>())
{
    m_engine->owner = this;
}

CdDriveThread::~CdDriveThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_engine->relayMutex);
        m_engine->owner = nullptr;
    }
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine] {
            engine->device.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (m_thread->wait(EndWaitMs)) {
        delete m_thread;
        return;
    }
    // Stuck in the drive: ending the process ends it; destroying a running
    // QThread would abort instead. Should the drive come back first, the
    // thread is deleted once it has finished.
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    std::fprintf(stderr, "cantorix: the CD drive did not stop within %lu s; leaving it\n",
                 EndWaitMs / 1000);
}

void CdDriveThread::ensureEngine() const
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("cantorix-cd"));
    m_engine->context.moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine, make = m_make] { engine->device = make ? make() : nullptr; },
        Qt::QueuedConnection);
}

bool CdDriveThread::call(const std::function<void(MciDevice *)> &job) const
{
    if (m_engine->hung)
        return false;
    ensureEngine();

    // The wait of one call; the answer may come after the wait gave up.
    struct Wait
    {
        bool answered = false;
        QEventLoop *loop = nullptr;
    };
    const auto wait = std::make_shared<Wait>();
    ++m_engine->outstanding;
    QMetaObject::invokeMethod(
        &m_engine->context,
        [engine = m_engine, wait, job] {
            job(engine->device.get());
            engine->toMain([engine, wait] {
                wait->answered = true;
                if (wait->loop)
                    wait->loop->quit();
                // Everything sent has been answered: the device is back.
                if (--engine->outstanding == 0)
                    engine->hung = false;
            });
        },
        Qt::QueuedConnection);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(m_limit);
    wait->loop = &loop;
    loop.exec();
    wait->loop = nullptr;
    if (!wait->answered)
        m_engine->hung = true;
    return wait->answered;
}

uint32_t CdDriveThread::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                                    MciParams &params)
{
    // The device works on a copy: a call that gave up must not have its
    // record written later.
    struct Answer
    {
        MciParams params;
        uint32_t result = Mci::ERR_CANNOT_LOAD_DRIVER;
    };
    const auto answer = std::make_shared<Answer>();
    answer->params = params;
    const bool answered = call([answer, deviceId, command, flags](MciDevice *device) {
        if (device)
            answer->result = device->SendCommand(deviceId, command, flags, answer->params);
    });
    if (!answered)
        return Mci::ERR_HARDWARE;
    params = answer->params;
    return answer->result;
}

QString CdDriveThread::ErrorText(uint32_t error) const
{
    const auto text = std::make_shared<QString>();
    const bool answered = call([text, error](MciDevice *device) {
        if (device)
            *text = device->ErrorText(error);
    });
    if (!answered || text->isEmpty())
        return QStringLiteral("The CD drive does not answer. Check the drive and the disc.");
    return *text;
}
