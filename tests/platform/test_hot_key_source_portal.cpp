// The portal hot-key source against a desktop portal of the test's own on a
// private bus. The portal lives in this thread, so it can only answer while
// the test spins the event loop: a Start() that waited for it would never
// return.

#include "hot_key_source_portal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Safety limit only: every wait normally ends within milliseconds.
constexpr int SafetyMs = 10000;

const std::vector<int> AllHotKeys{112, 83, 32, 77, 88, 80, 107, 109, 82, 72};
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

using Shortcut = std::pair<QString, QVariantMap>;
using Shortcuts = QList<Shortcut>;

struct Recorder : HotKeySource::Listener
{
    void HotKey(int virtualKeyCode) override { codes.push_back(virtualKeyCode); }
    std::vector<int> codes;
};

// Counts the portal's markers (FakePortal::Mark) on the source's connection.
class Markers : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public Q_SLOTS:
    void Marked() { ++count; }
};

// A session's Close, as the portal sees it.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    explicit FakeSession(std::function<void()> closed) : m_closed(std::move(closed)) {}
public Q_SLOTS:
    void Close() { m_closed(); }

private:
    std::function<void()> m_closed;
};

// org.freedesktop.portal.GlobalShortcuts as xdg-desktop-portal offers it,
// answering each request the way the test chose, and what it was asked.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    enum class Answer
    {
        Bound,      // the Response of CreateSession lists the shortcuts (KDE 5.27)
        BindNeeded, // it lists none; BindShortcuts binds
        ErrorReply, // CreateSession fails
        Refused,    // CreateSession's Response says 2
    };

    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    Answer answer = Answer::Bound;
    QStringList leftOut; // ids the bound list leaves out

    std::vector<QVariantMap> created;    // CreateSession's options
    std::vector<Shortcuts> bound;        // BindShortcuts' shortcuts
    std::vector<QString> closed;         // sessions closed
    QString session;                     // the last session's handle
    std::map<QString, QString> triggers; // the triggers asked for, by id

    uint version() const { return 1; }

    void Activate(const QString &sessionPath, const QString &id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(PortalPath, ShortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(1)
               << QVariantMap();
        m_bus.send(signal);
    }

    // A signal of no meaning sent after the others: once a client has it,
    // it has been handed everything sent before.
    void Mark()
    {
        m_bus.send(QDBusMessage::createSignal(QStringLiteral("/marker"),
                                              QStringLiteral("org.cantorix.Test"),
                                              QStringLiteral("Marker")));
    }

    void ChangeShortcuts(const Shortcuts &shortcuts)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalPath, ShortcutsInterface,
                                                         QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts);
        m_bus.send(signal);
    }

    // The list a portal answers with: what was asked for, less leftOut.
    Shortcuts Listed(const Shortcuts &asked) const
    {
        Shortcuts listed;
        for (const Shortcut &shortcut : asked) {
            if (!leftOut.contains(shortcut.first))
                listed.append({shortcut.first,
                               {{QStringLiteral("description"),
                                 shortcut.second.value(QStringLiteral("description"))},
                                {QStringLiteral("trigger_description"),
                                 shortcut.second.value(QStringLiteral("preferred_trigger"))}}});
        }
        return listed;
    }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options, const QDBusMessage &message)
    {
        created.push_back(options);
        const QString request = PathFor(QStringLiteral("request"), message,
                                        options.value(QStringLiteral("handle_token")).toString());
        if (answer == Answer::ErrorReply) {
            message.setDelayedReply(true);
            m_bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                         QStringLiteral("no shortcuts today")));
            return {};
        }
        if (answer == Answer::Refused) {
            Respond(request, 2, {});
            return QDBusObjectPath(request);
        }
        session = PathFor(QStringLiteral("session"), message,
                          options.value(QStringLiteral("session_handle_token")).toString());
        const QString path = session;
        m_sessions.push_back(std::make_unique<FakeSession>([this, path] {
            closed.push_back(path);
            m_bus.unregisterObject(path);
        }));
        m_bus.registerObject(session, m_sessions.back().get(), QDBusConnection::ExportAllSlots);
        const auto asked = qdbus_cast<Shortcuts>(options.value(QStringLiteral("shortcuts")));
        for (const Shortcut &shortcut : asked)
            triggers[shortcut.first] =
                shortcut.second.value(QStringLiteral("preferred_trigger")).toString();
        QVariantMap results{{QStringLiteral("session_handle"), session}};
        if (answer == Answer::Bound)
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(Listed(asked)));
        // Before the reply, as a portal may: only a client that subscribed
        // before calling sees it.
        Respond(request, 0, results);
        return QDBusObjectPath(request);
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath &sessionPath, const Shortcuts &shortcuts,
                                  const QString &parentWindow, const QVariantMap &options,
                                  const QDBusMessage &message)
    {
        Q_UNUSED(parentWindow)
        bound.push_back(shortcuts);
        const QString request = PathFor(QStringLiteral("request"), message,
                                        options.value(QStringLiteral("handle_token")).toString());
        const bool known = sessionPath.path() == session;
        Respond(request, known ? 0 : 2,
                known ? QVariantMap{{QStringLiteral("shortcuts"),
                                     QVariant::fromValue(Listed(shortcuts))}}
                      : QVariantMap{});
        return QDBusObjectPath(request);
    }

private:
    static QString PathFor(const QString &kind, const QDBusMessage &message, const QString &token)
    {
        return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3")
            .arg(kind, message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')), token);
    }

    void Respond(const QString &request, uint response, const QVariantMap &results)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    std::vector<std::unique_ptr<FakeSession>> m_sessions;
};

// Standard error of this process, kept in a file while the object lives.
class StderrTap
{
public:
    StderrTap()
    {
        std::fflush(stderr);
        m_file.open();
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrTap()
    {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
    }
    StderrTap(const StderrTap &) = delete;
    StderrTap &operator=(const StderrTap &) = delete;

    std::string Text()
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    int Lines()
    {
        const std::string text = Text();
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    bool WaitFor(const char *text)
    {
        return QTest::qWaitFor([&] { return Text().find(text) != std::string::npos; }, SafetyMs);
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

class HotKeySourcePortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<Shortcuts>();
        // QtDBus finds the portal's slots by their parameters' type names.
        qRegisterMetaType<Shortcuts>("Shortcuts");
        // No service folders: nothing on this bus starts the real portal.
        ASSERT_TRUE(m_config.open());
        m_config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_config.flush();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + m_config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(SafetyMs)) << "dbus-daemon did not start";
        QByteArray out;
        const QDeadlineTimer deadline(SafetyMs);
        while (!out.contains('\n') && !deadline.hasExpired() && m_daemon.waitForReadyRead(100))
            out += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon gave no address";
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("portal-test-client")));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        portal.reset();
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-portal"));
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(SafetyMs))
            m_daemon.kill();
        m_daemon.waitForFinished(SafetyMs);
    }

    // The portal takes its name; with `offer` false it exports nothing, as a
    // portal whose desktop has no global shortcuts.
    void StartPortal(bool offer = true)
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_address, QStringLiteral("portal-test-portal"));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        portal = std::make_unique<FakePortal>(bus);
        if (offer) {
            ASSERT_TRUE(bus.registerObject(PortalPath, portal.get(),
                                           QDBusConnection::ExportAllSlots |
                                               QDBusConnection::ExportAllProperties));
        }
    }

    // The source's session is up once the portal made it.
    bool WaitForSession(std::size_t count = 1)
    {
        return QTest::qWaitFor([&] { return portal->created.size() >= count; }, SafetyMs);
    }

    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<FakePortal> portal;

private:
    QTemporaryFile m_config;
    QProcess m_daemon;
    QString m_address;
};

TEST_F(HotKeySourcePortalTest, CreateSessionAsksForEveryKeyAndActivationsReachTheListener)
{
    StartPortal();
    HotKeySourcePortal source(*client);
    Recorder recorder;
    source.SetListener(&recorder);
    StderrTap errors;
    EXPECT_EQ(source.Start(AllHotKeys), AllHotKeys);
    ASSERT_TRUE(WaitForSession());

    const QVariantMap &options = portal->created.front();
    EXPECT_EQ(options.value(QStringLiteral("session_handle_token")).toString(),
              QStringLiteral("cantorix"));
    EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
    const std::map<QString, QString> expected{
        {QStringLiteral("cantorix-F1"), QStringLiteral("CTRL+ALT+F1")},
        {QStringLiteral("cantorix-S"), QStringLiteral("CTRL+ALT+s")},
        {QStringLiteral("cantorix-Space"), QStringLiteral("CTRL+ALT+space")},
        {QStringLiteral("cantorix-M"), QStringLiteral("CTRL+ALT+m")},
        {QStringLiteral("cantorix-X"), QStringLiteral("CTRL+ALT+x")},
        {QStringLiteral("cantorix-P"), QStringLiteral("CTRL+ALT+p")},
        {QStringLiteral("cantorix-KP_Add"), QStringLiteral("CTRL+ALT+KP_Add")},
        {QStringLiteral("cantorix-KP_Subtract"), QStringLiteral("CTRL+ALT+KP_Subtract")},
        {QStringLiteral("cantorix-R"), QStringLiteral("CTRL+ALT+r")},
        {QStringLiteral("cantorix-H"), QStringLiteral("CTRL+ALT+h")},
    };
    EXPECT_EQ(portal->triggers, expected);

    // Only the session's own shortcuts count: another session's and an
    // unknown id are ignored.
    portal->Activate(portal->session + QStringLiteral("x"), QStringLiteral("cantorix-S"));
    portal->Activate(portal->session, QStringLiteral("cantorix-Q"));
    portal->Activate(portal->session, QStringLiteral("cantorix-R"));
    portal->Activate(portal->session, QStringLiteral("cantorix-KP_Add"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.codes.size() >= 2; }, SafetyMs));
    EXPECT_EQ(recorder.codes, (std::vector<int>{82, 107}));
    // The portal bound them from CreateSession's options.
    EXPECT_TRUE(portal->bound.empty());
    EXPECT_EQ(errors.Text(), "");
}

TEST_F(HotKeySourcePortalTest, BindShortcutsFollowsWhenThePortalListsNoneAndLostKeysAreReported)
{
    StartPortal();
    portal->answer = FakePortal::Answer::BindNeeded;
    portal->leftOut = {QStringLiteral("cantorix-M")};
    HotKeySourcePortal source(*client);
    Recorder recorder;
    source.SetListener(&recorder);
    StderrTap errors;
    source.Start(AllHotKeys);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->bound.empty(); }, SafetyMs)) << errors.Text();
    EXPECT_EQ(portal->bound.front().size(), qsizetype(AllHotKeys.size()));
    ASSERT_TRUE(errors.WaitFor("Ctrl+Alt+M"));
    EXPECT_EQ(errors.Lines(), 1) << errors.Text();

    portal->Activate(portal->session, QStringLiteral("cantorix-P"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.codes.empty(); }, SafetyMs));
    EXPECT_EQ(recorder.codes, std::vector<int>{80});

    // Later the user moves R and the desktop drops H.
    portal->leftOut << QStringLiteral("cantorix-H");
    Shortcuts changed = portal->Listed(portal->bound.front());
    for (Shortcut &shortcut : changed) {
        if (shortcut.first == QLatin1String("cantorix-R"))
            shortcut.second[QStringLiteral("trigger_description")] = QStringLiteral("Meta+R");
    }
    portal->ChangeShortcuts(changed);
    ASSERT_TRUE(errors.WaitFor("Ctrl+Alt+H"));
    const std::string text = errors.Text();
    EXPECT_NE(text.find("Ctrl+Alt+R to Meta+R"), std::string::npos) << text;
    EXPECT_EQ(errors.Lines(), 3) << text;
}

TEST_F(HotKeySourcePortalTest, StopClosesTheSessionAndDropsLaterActivations)
{
    StartPortal();
    HotKeySourcePortal source(*client);
    Recorder recorder;
    source.SetListener(&recorder);
    source.Start(AllHotKeys);
    ASSERT_TRUE(WaitForSession());
    const QString first = portal->session;

    source.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->closed.empty(); }, SafetyMs));
    EXPECT_EQ(portal->closed, std::vector<QString>{first});

    // Sent before the next session exists, so it reaches the source first.
    portal->Activate(first, QStringLiteral("cantorix-R"));
    source.Start(AllHotKeys);
    ASSERT_TRUE(WaitForSession(2));
    portal->Activate(portal->session, QStringLiteral("cantorix-P"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.codes.empty(); }, SafetyMs));
    EXPECT_EQ(recorder.codes, std::vector<int>{80});
}

TEST_F(HotKeySourcePortalTest, OneActivationAtATimeAndNoneAfterTheListenerStops)
{
    StartPortal();
    struct Listener : HotKeySource::Listener
    {
        void HotKey(int virtualKeyCode) override { call(virtualKeyCode); }
        std::function<void(int)> call;
    };
    HotKeySourcePortal source(*client);
    Listener listener;
    std::vector<int> codes;
    int depth = 0;
    int deepest = 0;
    Markers markers;
    ASSERT_TRUE(client->connect(QString(), QStringLiteral("/marker"),
                                QStringLiteral("org.cantorix.Test"), QStringLiteral("Marker"),
                                &markers, SLOT(Marked())));
    bool nested = false;
    listener.call = [&](int code) {
        deepest = std::max(deepest, ++depth);
        codes.push_back(code);
        if (code == 83) {
            // Two more reach the source while the listener runs its own
            // event loop, as a modal box would.
            portal->Activate(portal->session, QStringLiteral("cantorix-H"));
            portal->Activate(portal->session, QStringLiteral("cantorix-X"));
            portal->Mark();
            nested = QTest::qWaitFor([&] { return markers.count > 0; }, SafetyMs);
        } else if (code == 72) {
            source.Stop();
        }
        --depth;
    };
    source.SetListener(&listener);
    source.Start(AllHotKeys);
    ASSERT_TRUE(WaitForSession());
    portal->Activate(portal->session, QStringLiteral("cantorix-S"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() >= 2; }, SafetyMs));
    EXPECT_TRUE(nested);
    EXPECT_EQ(codes, (std::vector<int>{83, 72}));
    EXPECT_EQ(deepest, 1);
}

TEST_F(HotKeySourcePortalTest, AnErrorOrARefusalIsOneLineAndNothingArrives)
{
    for (const auto answer : {FakePortal::Answer::ErrorReply, FakePortal::Answer::Refused}) {
        SCOPED_TRACE(answer == FakePortal::Answer::ErrorReply ? "error reply" : "refused");
        StartPortal();
        portal->answer = answer;
        HotKeySourcePortal source(*client);
        Recorder recorder;
        source.SetListener(&recorder);
        StderrTap errors;
        EXPECT_EQ(source.Start(AllHotKeys), AllHotKeys);
        ASSERT_TRUE(errors.WaitFor("hot keys are off"));
        const std::string text = errors.Text();
        EXPECT_EQ(errors.Lines(), 1) << text;
        EXPECT_EQ(text.rfind("cantorix: the desktop portal refused", 0), 0U) << text;
        EXPECT_NE(text.find(answer == FakePortal::Answer::ErrorReply ? "no shortcuts today"
                                                                     : "response 2"),
                  std::string::npos)
            << text;
        portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-portal"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !client->interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.portal.Desktop"));
            },
            SafetyMs));
        EXPECT_TRUE(recorder.codes.empty());
    }
}

TEST_F(HotKeySourcePortalTest, WithoutGlobalShortcutsTheSourceIsOffAfterOneLine)
{
    StartPortal(false);
    HotKeySourcePortal source(*client);
    StderrTap errors;
    EXPECT_EQ(source.Start(AllHotKeys), AllHotKeys);
    ASSERT_TRUE(errors.WaitFor("hot keys are off"));
    EXPECT_TRUE(source.Start(AllHotKeys).empty());
    source.Stop();
    EXPECT_TRUE(source.Start(AllHotKeys).empty());
    const std::string text = errors.Text();
    EXPECT_EQ(errors.Lines(), 1) << text;
    EXPECT_EQ(text.rfind("cantorix: no desktop portal offers global shortcuts", 0), 0U) << text;
    EXPECT_TRUE(portal->created.empty());
}

TEST(HotKeySourcePortalOff, WithoutASessionBusNothingIsTakenAndOneLineSaysWhy)
{
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/cantorix-bus"), QStringLiteral("portal-test-none"));
    StderrTap errors;
    {
        HotKeySourcePortal source(none);
        EXPECT_TRUE(source.Start(AllHotKeys).empty());
        EXPECT_TRUE(source.Start(AllHotKeys).empty());
    }
    const std::string text = errors.Text();
    EXPECT_EQ(errors.Lines(), 1) << text;
    EXPECT_NE(text.find("no D-Bus session bus; the global hot keys are off"), std::string::npos)
        << text;
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-none"));
}

} // namespace

#include "test_hot_key_source_portal.moc"
