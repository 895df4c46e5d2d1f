#pragma once
// TrayHostWatch: tells when a notification area may have come or gone,
// without polling.
//
// Two kinds of tray are watched while Start() is in force:
// - the X11 tray (XEmbed): the owner of the _NET_SYSTEM_TRAY_S<screen>
//   selection. A new tray announces itself with a MANAGER client message on
//   the root window; a tray that ends destroys its window. Both are read on
//   a connection of our own, so the event masks we select never touch the
//   ones Qt keeps on its connection;
// - StatusNotifierItem trays: the org.kde.StatusNotifierWatcher name on the
//   session bus, and its host (un)registered signals.
// mayHaveChanged() then asks the owner to look again; it says nothing about
// which way. Stop() closes both, so nothing of this wakes the process while
// no icon is shown.
//
// Main thread only.

#include <QObject>

#include <memory>

class TrayHostWatch : public QObject
{
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject *parent = nullptr);
    ~TrayHostWatch() override;

    void Start();
    void Stop();
    bool Watching() const { return m_watching; }

Q_SIGNALS:
    void mayHaveChanged();

private:
    struct X11;
    void StartX11();
    void ReadX11();
    void StartBus();
    void StopBus();

    std::unique_ptr<X11> m_x11;
    QObject *m_busWatch = nullptr; // owns the D-Bus watcher while watching
    bool m_watching = false;
};
