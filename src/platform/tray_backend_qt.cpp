#include "tray_backend_qt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>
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
// What Qt asks before it makes a StatusNotifierItem instead of an X11 tray
// icon: a watcher on the session bus that has a host registered. A watcher
// that does not answer at once counts as none.
bool NotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 500);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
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
    // An item lives only as long as its watcher, whatever X11 tray there is.
    const bool available = (m_icon && m_notifierItem) ? NotifierHostPresent()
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
    return IconShown() ? m_icon->toolTip() : QString();
}

bool TrayBackendQt::Shell_NotifyIcon(uint32_t message, const NotifyIconData &data)
{
    switch (message) {
    case NotifyIcon::NIM_ADD:
        if (IconShown())
            return false;
        if (!m_icon) {
            m_notifierItem = NotifierHostPresent();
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
    if (data.uFlags & NotifyIcon::NIF_TIP)
        m_icon->setToolTip(VisibleTip(data.szTip));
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
    const bool available = Available();
    if (available == m_hostSeen)
        return;
    m_hostSeen = available;
    if (m_listener)
        m_listener->TrayHostChanged(available);
}
