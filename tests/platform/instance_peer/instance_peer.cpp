// instance_peer: the other process of the instance channel's tests. Each run
// plays one part and reports on standard output, a line per event:
//
//   start <name> <hex text> [together]
//                             a player's start: SendToRunning, else Listen.
//                             Prints "handed" (exit 0), or "alone" (exit 2),
//                             or "listening" (exit 1 when standard input
//                             closes), then "got <hex text>" per LinkExecute.
//                             With "together" it first prints "ready" and
//                             waits for a line on standard input, so that
//                             several starts can be let go at one moment.
//   raw <address> <0|1>       a hand-made client: connects (abstract name when
//                             1), prints "connected" or "unreachable", sends
//                             standard input's bytes as they are, and prints
//                             "ack" (or "other" for another answer byte),
//                             "closed" or "timeout".
//   squat <address> <0|1>    a server that checks no one: prints "busy" when
//                             it cannot listen there, else "listening" and,
//                             when standard input closes, "received <n>" with
//                             the number of bytes clients sent it.
//
// Texts travel as hex so that no locale touches them.

#include "instance_channel_local.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int SafetyLimitMs = 60000;

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs the event loop until standard input reaches its end.
int serveUntilInputCloses(int exitCode)
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(SafetyLimitMs, [] { QCoreApplication::exit(9); });
    return QCoreApplication::exec() == 0 ? exitCode : 9;
}

class Printer : public InstanceChannel::Listener
{
public:
    void LinkExecute(const QString &commandText) override
    {
        say(QByteArrayLiteral("got ") + commandText.toUtf8().toHex());
    }
};

int start(const QString &name, const QByteArray &hexText, bool together)
{
    InstanceChannelLocal channel(name);
    if (together) {
        say("ready");
        char go = 0;
        while (::read(STDIN_FILENO, &go, 1) == 1 && go != '\n') {
        }
    }
    if (channel.SendToRunning(QString::fromUtf8(QByteArray::fromHex(hexText)))) {
        say("handed");
        return 0;
    }
    Printer printer;
    if (!channel.Listen(&printer)) {
        say("alone");
        return 2;
    }
    say("listening");
    return serveUntilInputCloses(1);
}

int raw(const QString &address, bool abstract)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 3;
    const QByteArray bytes = input.readAll();

    QLocalSocket socket;
    if (abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(address);
    if (!socket.waitForConnected(5000)) {
        say("unreachable");
        return 0;
    }
    say("connected");
    socket.write(bytes);
    const QDeadlineTimer deadline(10000);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    char answer = 0;
    if (socket.getChar(&answer))
        say(answer == InstanceChannelLocal::Ack ? "ack" : "other");
    else
        say(socket.state() == QLocalSocket::ConnectedState ? "timeout" : "closed");
    return 0;
}

int squat(const QString &address, bool abstract)
{
    QLocalServer server;
    if (abstract)
        server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server.listen(address)) {
        say("busy");
        return 2;
    }
    qint64 received = 0;
    QObject::connect(&server, &QLocalServer::newConnection, [&server, &received] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead,
                             [socket, &received] { received += socket->readAll().size(); });
        }
    });
    say("listening");
    const int code = serveUntilInputCloses(0);
    say(QByteArrayLiteral("received ") + QByteArray::number(received));
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"start")
        return start(args[2], args[3].toLatin1(), args.size() == 5 && args[4] == u"together");
    if (args.size() == 4 && args[1] == u"raw")
        return raw(args[2], args[3] == u"1");
    if (args.size() == 4 && args[1] == u"squat")
        return squat(args[2], args[3] == u"1");
    std::fputs("usage: instance_peer start <name> <hex> [together] | raw <address> <0|1> | squat "
               "<address> <0|1>\n",
               stderr);
    return 3;
}
