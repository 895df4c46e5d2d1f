#include "tray_host_watch.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

xcb_atom_t InternAtom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

struct TrayHostWatch::X11
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_window_t owner = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~X11()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    // Follows the current owner's window so its end is seen.
    void FollowOwner()
    {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (owner != XCB_WINDOW_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_flush(connection);
    }
};

TrayHostWatch::TrayHostWatch(QObject *parent) : QObject(parent) {}

TrayHostWatch::~TrayHostWatch()
{
    Stop();
}

void TrayHostWatch::Start()
{
    if (m_watching)
        return;
    m_watching = true;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        StartX11();
    StartBus();
}

void TrayHostWatch::Stop()
{
    m_watching = false;
    m_x11.reset();
    StopBus();
}

void TrayHostWatch::StartX11()
{
    int screenNumber = 0;
    auto x11 = std::make_unique<X11>();
    x11->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x11->connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x11->connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0)
        return;
    x11->root = screens.data->root;
    x11->selection =
        InternAtom(x11->connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    x11->manager = InternAtom(x11->connection, "MANAGER");
    // A new tray's MANAGER message goes to the root window with this mask.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x11->connection, x11->root, XCB_CW_EVENT_MASK, &mask);
    x11->FollowOwner();
    x11->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x11->connection),
                                                      QSocketNotifier::Read);
    connect(x11->notifier.get(), &QSocketNotifier::activated, this, &TrayHostWatch::ReadX11);
    m_x11 = std::move(x11);
}

void TrayHostWatch::ReadX11()
{
    if (!m_x11)
        return;
    bool changed = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x11->connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (message->type == m_x11->manager && message->format == 32 &&
                message->data.data32[1] == m_x11->selection)
                changed = true;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
            if (destroyed->window == m_x11->owner)
                changed = true;
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_x11->connection)) {
        // The display went away; nothing more can be read from it.
        m_x11.reset();
        return;
    }
    if (changed) {
        m_x11->FollowOwner();
        Q_EMIT mayHaveChanged();
    }
}

void TrayHostWatch::StartBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *holder = new QObject(this);
    auto *watcher =
        new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, holder);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &TrayHostWatch::mayHaveChanged);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                    QLatin1String(signal), this, SIGNAL(mayHaveChanged()));
    m_busWatch = holder;
}

void TrayHostWatch::StopBus()
{
    if (!m_busWatch)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.disconnect(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                       QLatin1String(signal), this, SIGNAL(mayHaveChanged()));
    delete m_busWatch;
    m_busWatch = nullptr;
}
