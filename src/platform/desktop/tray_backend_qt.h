#pragma once
// TrayBackendQt: the notification area through QSystemTrayIcon (the
// freedesktop tray on X11, or a StatusNotifierItem where the desktop has a
// watcher for them).
//
// Activations become the callback codes a tray sends for the mouse: a right
// click 516 then 517, a left click 513 then 514, a double click 515. They are
// delivered from the event loop, after the tray's own mouse event has
// finished, so a listener may run a pop-up menu's loop. Trays here send no
// mouse-move.
//
// A StatusNotifierItem host sends no double click and shows the menu
// itself: its Activate (a left click there) is delivered as the double
// click 515, and the host menu (SetHostMenu) is exported to it through
// dbusmenu, so its right click delivers nothing. Which kind of tray an icon
// lives in is settled when the icon is made, as Qt settles it.
//
// While the icon is shown the backend follows the tray (TrayHostWatch: no
// polling) and tells the listener when it goes or comes; nothing runs while
// no icon is shown. Main thread only.

#include "services/tray_backend.h"
#include "tray_host_watch.h"

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class TrayBackendQt : public QObject, public TrayBackend
{
    Q_OBJECT
public:
    // iconFor draws one of the program's icons by the name a record carries.
    explicit TrayBackendQt(std::function<QIcon(const QString &)> iconFor,
                           QObject *parent = nullptr);
    ~TrayBackendQt() override;

    void SetListener(Listener *listener) override { m_listener = listener; }
    Listener *CurrentListener() const override { return m_listener; }
    bool Shell_NotifyIcon(uint32_t message, const NotifyIconData &data) override;
    bool Available() const override;

    // The tip the desktop shows now; empty without an icon.
    QString ShownTip() const;
    bool IconShown() const;
    // The menu a StatusNotifierItem host shows at the icon; not owned, must
    // outlive the backend. Set before the first icon is shown.
    void SetHostMenu(QMenu *menu) { m_hostMenu = menu; }
    // The icon lives in a StatusNotifierItem host.
    bool InNotifierHost() const { return m_notifierItem; }

private:
    void Apply(const NotifyIconData &data);
    void Deliver(std::initializer_list<intptr_t> codes);
    void WatchHost();
    // Tells the listener when the host's presence differs from the last seen.
    void HostSeen(bool available);

    std::function<QIcon(const QString &)> m_iconFor;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    Listener *m_listener = nullptr;
    uint32_t m_callbackMessage = 0;
    uint32_t m_id = 0;
    TrayHostWatch m_hostWatch;
    bool m_hostSeen = false;
    // A StatusNotifierItem's watcher has a host: asked when the first icon
    // is made, then again (without waiting) at every change of the bus.
    bool m_notifierHostPresent = false;
    // The tip as given, before ToolTipFor.
    QString m_tip;
    QMenu *m_hostMenu = nullptr;
    bool m_notifierItem = false;
};
