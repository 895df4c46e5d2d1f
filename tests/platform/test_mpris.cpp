// The MPRIS interface on a private D-Bus session bus, driven the way the
// desktop drives it: playerctl and gdbus as separate processes.

#include "desktop/media_controls.h"
#include "form_fixture.h"
#include "mpris_service.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.cantorix");

QStringList Songs(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/music/song%1.mp3").arg(i);
    return paths;
}

// Spins the event loop until done() holds, for at most five seconds.
bool Eventually(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The PropertiesChanged and Seeked signals a client on the bus receives, in
// the order they came.
class PropertiesLog : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        QString Interface;
        QVariantMap Changed;
        QStringList Invalidated;
        bool Seeked = false; // a Seeked signal, to Position
        qlonglong Position = -1;
    };
    std::vector<Entry> Entries;

    // Listens on client to the player's signals.
    bool Listen(QDBusConnection &client, const QString &service)
    {
        return client.connect(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), this,
                              SLOT(PropertiesChanged(QString, QVariantMap, QStringList))) &&
               client.connect(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.mpris.MediaPlayer2.Player"),
                              QStringLiteral("Seeked"), this, SLOT(Seeked(qlonglong)));
    }
    // The position of the first entry at or after from that holds name (or is
    // a Seeked signal, for "Seeked"); -1 when there is none.
    int Find(const QString &name, int from = 0) const
    {
        for (int i = from; i < int(Entries.size()); ++i) {
            if (name == QLatin1String("Seeked") ? Entries[i].Seeked
                                                : Entries[i].Changed.contains(name))
                return i;
        }
        return -1;
    }

public Q_SLOTS:
    void PropertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated)
    {
        Entries.push_back({interface, changed, invalidated});
    }
    void Seeked(qlonglong position)
    {
        Entries.push_back(
            {QStringLiteral("org.mpris.MediaPlayer2.Player"), {}, {}, true, position});
    }
};

class Mpris : public FormFixture
{
protected:
    void SetUp() override
    {
        Load();
        StartBus();
        ASSERT_FALSE(m_address.isEmpty());
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("mpris-test-player")));
        ASSERT_TRUE(m_bus->isConnected());
        controls = std::make_unique<MediaControls>(*form);
        service = std::make_unique<MprisService>(*controls, *m_bus);
        ASSERT_TRUE(service->Start());
    }

    void TearDown() override
    {
        service.reset();
        controls.reset();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-second"));
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }

    void StartBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon did not start";
        QByteArray out;
        const QDeadlineTimer deadline(5000);
        while (!out.contains('\n') && !deadline.hasExpired()) {
            m_daemon.waitForReadyRead(100);
            out += m_daemon.readAllStandardOutput();
        }
        m_address = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
    }

    QDBusConnection Connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(m_address, name);
    }

    struct Result
    {
        int ExitCode = -1;
        QString Out;
        QString Err;
    };
    // Runs a client program on the private bus while the event loop serves it.
    Result Client(const QString &program, const QStringList &arguments)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        child.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        child.start(program, arguments);
        if (child.state() != QProcess::NotRunning)
            loop.exec();
        if (child.state() != QProcess::NotRunning) {
            ADD_FAILURE() << program.toStdString() << " did not finish";
            child.kill();
            child.waitForFinished(3000);
            return {};
        }
        Result result;
        result.ExitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        result.Out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        result.Err = QString::fromUtf8(child.readAllStandardError()).trimmed();
        return result;
    }
    // Calls a method of the Player interface with gdbus.
    Result CallPlayer(const QString &method, const QStringList &arguments = {})
    {
        return Client(QStringLiteral("gdbus"),
                      QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                  QStringLiteral("--dest"), kBusName,
                                  QStringLiteral("--object-path"), kPath,
                                  QStringLiteral("--method"),
                                  QStringLiteral("org.mpris.MediaPlayer2.Player.") + method} +
                          arguments);
    }
    Result Playerctl(const QStringList &arguments)
    {
        return Client(QStringLiteral("playerctl"),
                      QStringList{QStringLiteral("-p"), QStringLiteral("cantorix")} + arguments);
    }
    QString Status() { return Playerctl({QStringLiteral("status")}).Out; }

    std::unique_ptr<MediaControls> controls;
    std::unique_ptr<MprisService> service;

private:
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
};

TEST_F(Mpris, PlayerctlStartsPausesSeeksAndStopsTheRun)
{
    Fill(Songs(3));
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));

    EXPECT_EQ(Playerctl({QStringLiteral("play")}).ExitCode, 0);
    ASSERT_TRUE(
        Eventually([&] { return player.CurrentState() == FakeMediaPlayer::State::Playing; }));
    EXPECT_EQ(player.CurrentFile(), QStringLiteral("/music/song1.mp3"));
    EXPECT_EQ(Status(), QStringLiteral("Playing"));
    EXPECT_EQ(Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}).Out,
              QStringLiteral("song1.mp3"));
    EXPECT_EQ(Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}).Out,
              QStringLiteral("file:///music/song1.mp3"));

    Playerctl({QStringLiteral("next")});
    EXPECT_TRUE(
        Eventually([&] { return player.CurrentFile() == QStringLiteral("/music/song2.mp3"); }));

    Playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(
        Eventually([&] { return player.CurrentState() == FakeMediaPlayer::State::Paused; }));
    EXPECT_EQ(Status(), QStringLiteral("Paused"));
    Playerctl({QStringLiteral("play")});
    EXPECT_TRUE(
        Eventually([&] { return player.CurrentState() == FakeMediaPlayer::State::Playing; }));

    Playerctl({QStringLiteral("stop")});
    EXPECT_TRUE(
        Eventually([&] { return player.CurrentState() == FakeMediaPlayer::State::Stopped; }));
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_EQ(form->Label2->Caption(), QStringLiteral("Playlist Halted."));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Mpris, PlayerctlReadsAndWritesVolumeLoopAndShuffle)
{
    form->Slider1->SetValue(30);
    EXPECT_DOUBLE_EQ(Playerctl({QStringLiteral("volume")}).Out.toDouble(), 0.3);
    EXPECT_EQ(Playerctl({QStringLiteral("volume"), QStringLiteral("0.5")}).ExitCode, 0);
    EXPECT_EQ(form->Slider1->Value(), 50);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("50"));

    Playerctl({QStringLiteral("loop"), QStringLiteral("Playlist")});
    EXPECT_TRUE(form->LoopMenu->Checked());
    EXPECT_EQ(Playerctl({QStringLiteral("loop")}).Out, QStringLiteral("Playlist"));
    Playerctl({QStringLiteral("shuffle"), QStringLiteral("On")});
    EXPECT_TRUE(form->mnuRandomPlay->Checked());
    EXPECT_EQ(Playerctl({QStringLiteral("shuffle")}).Out, QStringLiteral("On"));
}

TEST_F(Mpris, TheRootInterfaceNamesThePlayerAndRaisesItsWindow)
{
    const Result all =
        Client(QStringLiteral("gdbus"),
               {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                kBusName, QStringLiteral("--object-path"), kPath, QStringLiteral("--method"),
                QStringLiteral("org.freedesktop.DBus.Properties.GetAll"),
                QStringLiteral("org.mpris.MediaPlayer2")});
    EXPECT_TRUE(all.Out.contains(QLatin1String("'Identity': <'Cantorix'>")))
        << all.Out.toStdString();
    EXPECT_TRUE(all.Out.contains(QLatin1String("'DesktopEntry': <'cantorix'>")))
        << all.Out.toStdString();
    EXPECT_TRUE(all.Out.contains(QLatin1String("'audio/mpeg'"))) << all.Out.toStdString();

    Fill(Songs(2));
    form->PlayMenu->Click();
    ASSERT_FALSE(form->Visible());
    Client(QStringLiteral("gdbus"),
           {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kBusName,
            QStringLiteral("--object-path"), kPath, QStringLiteral("--method"),
            QStringLiteral("org.mpris.MediaPlayer2.Raise")});
    EXPECT_TRUE(Eventually([&] { return form->Visible(); }));
}

TEST_F(Mpris, ARunStartedFromTheMenuIsAnnouncedInOneSignal)
{
    QDBusConnection client = Connect(QStringLiteral("mpris-test-client"));
    PropertiesLog log;
    ASSERT_TRUE(client.connect(service->ServiceName(), kPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &log,
                               SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
    Fill(Songs(2));
    form->PlayMenu->Click();

    const auto started = [&]() -> const PropertiesLog::Entry * {
        for (const PropertiesLog::Entry &entry : log.Entries) {
            if (entry.Changed.value(QStringLiteral("PlaybackStatus")) == QStringLiteral("Playing"))
                return &entry;
        }
        return nullptr;
    };
    ASSERT_TRUE(Eventually([&] { return started() != nullptr; }));
    const PropertiesLog::Entry &entry = *started();
    EXPECT_EQ(entry.Interface, QStringLiteral("org.mpris.MediaPlayer2.Player"));
    EXPECT_TRUE(entry.Invalidated.isEmpty());
    EXPECT_EQ(entry.Changed.value(QStringLiteral("CanPause")), QVariant(true));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(entry.Changed.value(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("song1.mp3"));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/cantorix/Track/0"));
}

TEST_F(Mpris, ASecondPlayerTakesAnInstanceName)
{
    const QDBusConnection second = Connect(QStringLiteral("mpris-test-second"));
    MprisService other(*controls, second);
    ASSERT_TRUE(other.Start());
    const QString expected = kBusName + QStringLiteral(".instance") +
                             QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(other.ServiceName(), expected);
    EXPECT_EQ(service->ServiceName(), kBusName);
    EXPECT_TRUE(
        Connect(QStringLiteral("mpris-test-client")).interface()->isServiceRegistered(expected));
}

TEST_F(Mpris, PlayOnAnEmptyListIsQuietAndCanPlaySaysWhy)
{
    const Result canPlay =
        Client(QStringLiteral("gdbus"),
               {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                kBusName, QStringLiteral("--object-path"), kPath, QStringLiteral("--method"),
                QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("CanPlay")});
    EXPECT_EQ(canPlay.Out, QStringLiteral("(<false>,)"));
    for (const QString &method : {QStringLiteral("Play"), QStringLiteral("PlayPause")}) {
        SCOPED_TRACE(method.toStdString());
        EXPECT_EQ(CallPlayer(method).ExitCode, 0);
        // A second call is answered only after the first one's command ran.
        EXPECT_EQ(Status(), QStringLiteral("Stopped"));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    }
}

TEST_F(Mpris, OpenUriAppendsTheFileAndPlaysItAlone)
{
    Fill(Songs(2));
    Select({1});
    const QString song = MakeFile(QStringLiteral("Canción nueva.flac"));
    const QString uri = QUrl::fromLocalFile(song).toString(QUrl::FullyEncoded);

    const Result call = CallPlayer(QStringLiteral("OpenUri"), {uri});
    EXPECT_EQ(call.ExitCode, 0) << call.Err.toStdString();
    ASSERT_TRUE(Eventually([&] { return player.CurrentFile() == song; }));
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
    EXPECT_EQ(Paths(), Songs(2) << song);
    EXPECT_EQ(form->PlayQueue, QStringList{song});
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    EXPECT_EQ(Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}).Out, uri);
}

TEST_F(Mpris, OpenUriRefusesWhatItCannotOpenWithAnErrorAndChangesNothing)
{
    Fill(Songs(2));
    const auto uri = [](const QString &path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    const QString refused[] = {
        uri(dir.filePath(QStringLiteral("missing.mp3"))),
        uri(WritePlaylist(QStringLiteral("mix.m3u"), "/music/other.mp3\n")),
        uri(MakeFile(QStringLiteral("notes.txt"))),
        QStringLiteral("ftp://example.org/song.mp3"),
        QStringLiteral("http://example.org/a song.mp3"),
        QStringLiteral("file:song.mp3"),
    };
    for (const QString &target : refused) {
        SCOPED_TRACE(target.toStdString());
        const Result call = CallPlayer(QStringLiteral("OpenUri"), {target});
        EXPECT_NE(call.ExitCode, 0);
        EXPECT_TRUE(call.Err.contains(QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")))
            << call.Err.toStdString();
    }
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_EQ(Paths(), Songs(2));
    EXPECT_TRUE(player.Calls().isEmpty());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
}

TEST_F(Mpris, OpenUriTakesStreamUrlsAndRefusesHugeUrisInAFewWords)
{
    const Result schemes =
        Client(QStringLiteral("gdbus"),
               {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                kBusName, QStringLiteral("--object-path"), kPath, QStringLiteral("--method"),
                QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedUriSchemes")});
    EXPECT_EQ(schemes.Out, QStringLiteral("(<['file', 'http', 'https']>,)"));

    // Appended as given; the list shows it by the name its path gives it.
    Fill(Songs(2));
    const QString stream = QStringLiteral("http://127.0.0.1:9/live/radio.mp3?sid=1");
    const Result open = Playerctl({QStringLiteral("open"), stream});
    EXPECT_EQ(open.ExitCode, 0) << open.Err.toStdString();
    ASSERT_TRUE(Eventually([&] { return Paths().size() == 3; }));
    EXPECT_EQ(Paths(), Songs(2) << stream);
    EXPECT_EQ(DisplayNames().last(), QStringLiteral("radio.mp3?sid=1"));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();

    // The argument itself is not sent back.
    const QString huge = QStringLiteral("http://radio.example/") + QString(100'000, u'a');
    const Result refused = CallPlayer(QStringLiteral("OpenUri"), {huge});
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_TRUE(refused.Err.contains(QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")))
        << refused.Err.left(500).toStdString();
    EXPECT_LT(refused.Err.size(), 500) << refused.Err.left(500).toStdString();
    EXPECT_EQ(Paths(), Songs(2) << stream);
}

TEST_F(Mpris, ThePlayingFilesTagsLengthAndPositionReachTheDesktop)
{
    Fill(Songs(2));
    player.Describe(QStringLiteral("/music/song1.mp3"), 185'000'000,
                    {QStringLiteral("Canción del Mar"), QStringLiteral("Ana Pérez"),
                     QStringLiteral("Demo Tapes"), QString()});
    Playerctl({QStringLiteral("play")});
    ASSERT_TRUE(
        Eventually([&] { return player.CurrentState() == FakeMediaPlayer::State::Playing; }));
    player.SetPosition(61'250'000);

    const auto metadata = [&](const char *key) {
        return Playerctl({QStringLiteral("metadata"), QLatin1String(key)}).Out;
    };
    EXPECT_EQ(metadata("xesam:title"), QStringLiteral("Canción del Mar"));
    EXPECT_EQ(metadata("xesam:artist"), QStringLiteral("Ana Pérez"));
    EXPECT_EQ(metadata("xesam:album"), QStringLiteral("Demo Tapes"));
    EXPECT_EQ(metadata("mpris:length"), QStringLiteral("185000000"));
    // Read as it is: playerctl would add the time since it last asked.
    const auto position = [&] {
        return Client(QStringLiteral("gdbus"),
                      {QStringLiteral("call"), QStringLiteral("--session"),
                       QStringLiteral("--dest"), kBusName, QStringLiteral("--object-path"), kPath,
                       QStringLiteral("--method"),
                       QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                       QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Position")})
            .Out;
    };
    EXPECT_EQ(position(), QStringLiteral("(<int64 61250000>,)"));

    Playerctl({QStringLiteral("stop")});
    EXPECT_EQ(position(), QStringLiteral("(<int64 0>,)"));
}

TEST_F(Mpris, SeekNextAnnouncesTheNewItemAndThenSeeked)
{
    QDBusConnection client = Connect(QStringLiteral("mpris-test-client"));
    PropertiesLog log;
    ASSERT_TRUE(log.Listen(client, service->ServiceName()));
    Fill(Songs(3));
    Playerctl({QStringLiteral("play")});
    ASSERT_TRUE(Eventually([&] { return log.Find(QStringLiteral("PlaybackStatus")) >= 0; }));
    EXPECT_EQ(log.Find(QStringLiteral("Seeked")), -1) << "a start is no seek";
    log.Entries.clear();

    Playerctl({QStringLiteral("next")});
    ASSERT_TRUE(Eventually([&] { return log.Find(QStringLiteral("Seeked")) >= 0; }));
    const int seeked = log.Find(QStringLiteral("Seeked"));
    EXPECT_EQ(log.Entries[seeked].Position, 0);
    const int item = log.Find(QStringLiteral("Metadata"));
    ASSERT_GE(item, 0);
    EXPECT_LT(item, seeked) << "Seeked came before the new item";
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(log.Entries[item].Changed.value(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/cantorix/Track/1"));
}

TEST_F(Mpris, AFileSeeksAndAnnouncesItAndAStreamCannot)
{
    QDBusConnection client = Connect(QStringLiteral("mpris-test-client"));
    PropertiesLog log;
    ASSERT_TRUE(log.Listen(client, service->ServiceName()));
    Fill({QStringLiteral("/music/song1.mp3"), QStringLiteral("http://radio.example/live")});
    player.Describe(QStringLiteral("/music/song1.mp3"), 60'000'000, {});
    Playerctl({QStringLiteral("play")});
    ASSERT_TRUE(Eventually([&] { return log.Find(QStringLiteral("CanSeek")) >= 0; }));
    EXPECT_TRUE(log.Entries[log.Find(QStringLiteral("CanSeek"))]
                    .Changed.value(QStringLiteral("CanSeek"))
                    .toBool());
    log.Entries.clear();

    // playerctl's "position N" is SetPosition, "N+" is Seek.
    Playerctl({QStringLiteral("position"), QStringLiteral("20")});
    ASSERT_TRUE(Eventually([&] { return log.Find(QStringLiteral("Seeked")) >= 0; }));
    EXPECT_EQ(log.Entries[log.Find(QStringLiteral("Seeked"))].Position, 20'000'000);
    log.Entries.clear();
    Playerctl({QStringLiteral("position"), QStringLiteral("5+")});
    ASSERT_TRUE(Eventually([&] { return log.Find(QStringLiteral("Seeked")) >= 0; }));
    EXPECT_EQ(log.Entries[log.Find(QStringLiteral("Seeked"))].Position, 25'000'000);
    EXPECT_EQ(player.Position(), 25'000'000);

    // The stream: no seeking, and a Seek changes nothing.
    Playerctl({QStringLiteral("next")});
    ASSERT_TRUE(
        Eventually([&] { return player.CurrentFile().startsWith(QStringLiteral("http")); }));
    ASSERT_TRUE(Eventually([&] {
        const int at = log.Find(QStringLiteral("CanSeek"));
        return at >= 0 && !log.Entries[at].Changed.value(QStringLiteral("CanSeek")).toBool();
    }));
    const QStringList calls = player.Calls();
    Playerctl({QStringLiteral("position"), QStringLiteral("5+")});
    QTest::qWait(300);
    EXPECT_EQ(player.Calls(), calls);
}

TEST_F(Mpris, MutingSendsVolumeZeroAndUnmutingTheSlidersValue)
{
    QDBusConnection client = Connect(QStringLiteral("mpris-test-client"));
    PropertiesLog log;
    ASSERT_TRUE(log.Listen(client, service->ServiceName()));
    form->Slider1->SetValue(30);
    const auto volumeSent = [&](double volume) {
        return Eventually([&] {
            for (const PropertiesLog::Entry &entry : log.Entries) {
                if (entry.Changed.contains(QStringLiteral("Volume")) &&
                    entry.Changed.value(QStringLiteral("Volume")).toDouble() == volume)
                    return true;
            }
            return false;
        });
    };

    ASSERT_TRUE(volumeSent(0.3));
    log.Entries.clear();
    form->MuteMenu->Click();
    EXPECT_TRUE(volumeSent(0.0));
    EXPECT_EQ(Playerctl({QStringLiteral("volume")}).Out.toDouble(), 0.0);

    log.Entries.clear();
    form->MuteMenu->Click();
    EXPECT_TRUE(volumeSent(0.3));
    EXPECT_DOUBLE_EQ(Playerctl({QStringLiteral("volume")}).Out.toDouble(), 0.3);
}

// What a function writes to standard error.
QByteArray StandardErrorOf(const std::function<void()> &action)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

class MprisWithoutBus : public FormFixture
{
};

TEST_F(MprisWithoutBus, StartFailsAndSaysSoOnce)
{
    Load();
    MediaControls mediaControls(*form);
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/cantorix-bus"), QStringLiteral("mpris-test-none"));
    ASSERT_FALSE(none.isConnected());
    MprisService offline(mediaControls, none);
    bool first = true;
    bool second = true;
    const QByteArray said = StandardErrorOf([&] {
        first = offline.Start();
        second = offline.Start();
    });
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-none"));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("MPRIS")) << said.toStdString();
}

} // namespace

#include "test_mpris.moc"
