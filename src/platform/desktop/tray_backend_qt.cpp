#include "tray_backend_qt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <vector>

namespace {
// The desktop shows the text before the record's NUL.
QString VisibleTip(const QString &field)
{
    const qsizetype nul = field.indexOf(QChar(u'\0'));
    return nul < 0 ? field : field.left(nul);
}
// Once per run: the user learns why the window no longer leaves the screen
// while playing, and a host that comes and goes does not fill the log.
void ReportNoHost()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fputs("cantorix: no notification area; the window stays in view while playing\n", stderr);
    std::fflush(stderr);
}
// The question Qt asks before it makes a StatusNotifierItem instead of an
// X11 tray icon: has the watcher on the session bus a host registered?
QDBusMessage HostQuestion()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    return ask;
}

bool HostAnswer(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

// Asked once, when the first icon is made, as Qt asks at that moment too; a
// watcher that does not answer at once counts as none.
bool NotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && HostAnswer(bus.call(HostQuestion(), QDBus::Block, 500));
}

// An X11 tray shows its tip as a Qt tool tip, which takes text that looks
// like markup as markup: such a tip is handed over as the rich text that
// shows it as written (a station's title is not ours to format).
QString ToolTipFor(const QString &plain, bool notifierItem)
{
    if (notifierItem || !Qt::mightBeRichText(plain))
        return plain;
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

} // namespace

TrayBackendQt::TrayBackendQt(std::function<QIcon(const QString &)> iconFor, QObject *parent)
    : QObject(parent), m_iconFor(std::move(iconFor))
{
    connect(&m_hostWatch, &TrayHostWatch::mayHaveChanged, this, [this] {
        WatchHost();
        // Qt reads the same change on its own connection, maybe a little
        // later; look again once it surely has.
        for (const int ms : {250, 1500})
            QTimer::singleShot(ms, this, &TrayBackendQt::WatchHost);
    });
}

TrayBackendQt::~TrayBackendQt() = default;

bool TrayBackendQt::Available() const
{
    // An item lives only as long as its watcher, whatever X11 tray there is;
    // the watcher's answer is kept from the last time it was asked (see
    // WatchHost), so no call here waits on the bus.
    const bool available = (m_icon && m_notifierItem) ? m_notifierHostPresent
                                                      : QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        ReportNoHost();
    return available;
}

bool TrayBackendQt::IconShown() const
{
    return m_icon && m_icon->isVisible();
}

QString TrayBackendQt::ShownTip() const
{
    return IconShown() ? m_tip : QString();
}

bool TrayBackendQt::Shell_NotifyIcon(uint32_t message, const NotifyIconData &data)
{
    switch (message) {
    case NotifyIcon::NIM_ADD:
        if (IconShown())
            return false;
        if (!m_icon) {
            m_notifierItem = NotifierHostPresent();
            m_notifierHostPresent = m_notifierItem;
            m_icon = std::make_unique<QSystemTrayIcon>();
            // Before the first show: the item tells its host about its menu
            // when it registers.
            if (m_notifierItem && m_hostMenu)
                m_icon->setContextMenu(m_hostMenu);
            connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason reason) {
                        switch (reason) {
                        case QSystemTrayIcon::Context:
                            // The host shows the exported menu itself.
                            if (!(m_notifierItem && m_hostMenu))
                                Deliver({516, 517});
                            break;
                        case QSystemTrayIcon::Trigger:
                            if (m_notifierItem)
                                Deliver({515});
                            else
                                Deliver({513, 514});
                            break;
                        case QSystemTrayIcon::DoubleClick:
                            Deliver({515});
                            break;
                        default:
                            break;
                        }
                    });
        }
        m_icon->setIcon(QIcon());
        m_tip.clear();
        m_icon->setToolTip(QString());
        m_id = data.uID;
        Apply(data);
        m_icon->show();
        m_hostSeen = Available();
        m_hostWatch.Start();
        return m_hostSeen;
    case NotifyIcon::NIM_MODIFY:
        if (!IconShown() || data.uID != m_id)
            return false;
        Apply(data);
        return true;
    case NotifyIcon::NIM_DELETE:
        m_hostWatch.Stop();
        if (!IconShown() || data.uID != m_id)
            return false;
        m_icon->hide();
        return true;
    default:
        return false;
    }
}

void TrayBackendQt::Apply(const NotifyIconData &data)
{
    if ((data.uFlags & NotifyIcon::NIF_ICON) && m_iconFor)
        m_icon->setIcon(m_iconFor(data.hIcon));
    if (data.uFlags & NotifyIcon::NIF_TIP) {
        m_tip = VisibleTip(data.szTip);
        m_icon->setToolTip(ToolTipFor(m_tip, m_notifierItem));
    }
    if (data.uFlags & NotifyIcon::NIF_MESSAGE)
        m_callbackMessage = data.uCallbackMessage;
}

void TrayBackendQt::Deliver(std::initializer_list<intptr_t> codes)
{
    // Out of the tray's mouse event first: a listener's pop-up menu then
    // gets the pointer to itself.
    const std::vector<intptr_t> sequence(codes);
    QMetaObject::invokeMethod(
        this,
        [this, sequence] {
            for (intptr_t code : sequence) {
                if (!m_listener || !IconShown())
                    return;
                m_listener->TrayMessage(m_callbackMessage, m_id, code);
            }
        },
        Qt::QueuedConnection);
}

void TrayBackendQt::WatchHost()
{
    if (!m_hostWatch.Watching())
        return;
    if (m_icon && m_notifierItem) {
        // Asked without waiting; the answer settles it.
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(HostQuestion(), 500), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher *call) {
                    call->deleteLater();
                    m_notifierHostPresent = HostAnswer(QDBusPendingReply<>(*call).reply());
                    HostSeen(Available());
                });
        return;
    }
    HostSeen(Available());
}

void TrayBackendQt::HostSeen(bool available)
{
    if (!m_hostWatch.Watching())
        return;
    if (available == m_hostSeen)
        return;
    m_hostSeen = available;
    if (m_listener)
        m_listener->TrayHostChanged(available);
}
