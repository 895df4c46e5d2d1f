#pragma once
// cSysTray: puts one icon for its host window into the notification area,
// keeps its picture and tip current, and raises the mouse actions on it as
// events. It knows nothing of playlists or playback.
//
// Two states: Idle (no icon, not hooked) and Shown (hooked to the backend's
// messages, icon added). InTray = true moves Idle to Shown, false back; the
// destructor takes a shown icon away. The backend's results are not looked
// at: a failed add still counts as Shown, so a later InTray = false still
// deletes the icon and unhooks.
//
// Main thread only. Events are raised synchronously from inside the backend's
// callback; a handler may run a modal loop (a pop-up menu) before it returns.

#include "services/tray_backend.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

// A picture object as the control takes it: a type code and the name of one
// of the program's own pictures.
struct TrayPicture
{
    static constexpr int vbPicTypeIcon = 3;
    int Type = 0;
    QString Name; // empty: nothing

    bool IsNothing() const { return Name.isEmpty(); }
    bool operator==(const TrayPicture &) const = default;
};

class cSysTray;

// mSysTray: the window procedure the control's window gets while its icon is
// shown. It turns the tray's callback message into TrayCallback on the
// control and passes every message on to the procedure it replaced.
namespace mSysTray {

constexpr uint32_t TRAY_CALLBACK = 1125; // WM_USER + 101

// One per program, as the module keeps a single previous procedure: only one
// control can be in the tray at a time.
class TrayWndProc : public TrayBackend::Listener
{
public:
    void Install(TrayBackend &backend, cSysTray *instance);
    void Remove(TrayBackend &backend);
    void TrayMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void TrayHostChanged(bool available) override;

private:
    cSysTray *m_userData = nullptr;                   // not owned
    TrayBackend::Listener *PrevTrayWndProc = nullptr; // not owned
};

} // namespace mSysTray

class cSysTray : public QObject
{
    Q_OBJECT
public:
    // The backend may be null (no desktop): the control then keeps its values
    // and raises nothing.
    explicit cSysTray(TrayBackend *backend, QObject *parent = nullptr);
    ~cSysTray() override;

    // The default tip: names the control until the host sets its own.
    static QString DefaultTip();
    // The control's own picture.
    static TrayPicture DefaultIcon();
    // A freshly placed instance: not in the tray, default tip and picture.
    void InitProperties();
    // The host's stored layout: "InTray", "TrayIcon", "TrayTip" (names
    // without regard to case), each set through its setter in that order; a
    // missing name takes its default.
    void ReadProperties(const QVariantHash &bag);
    QVariantHash WriteProperties() const;

    bool InTray() const { return m_inTray; }
    void SetInTray(bool Show);
    const TrayPicture &TrayIcon() const { return m_trayIcon; }
    // Ignored unless Icon is an icon picture.
    void SetTrayIcon(const TrayPicture &Icon);
    const QString &TrayTip() const { return m_trayTip; }
    void SetTrayTip(const QString &Tip);

    // Whether the icon is in the notification area now.
    bool IconAdded() const { return m_iconAdded; }
    uint32_t IconId() const { return m_iconId; }

    // The record filled for a tip: the text, one NUL, then blanks to the
    // field's length; at most TipFieldLength - 1 characters of the text.
    static QString TipField(const QString &tip);

    // Called by the window procedure with the callback's lParam and wParam.
    void TrayCallback(intptr_t lParam, uintptr_t wParam);
    // Called by the window procedure when the notification area comes or goes.
    void HostChanged(bool available);

Q_SIGNALS:
    void MouseMove(int Id);
    void MouseDown(int Button, int Id);
    void MouseUp(int Button, int Id);
    void MouseDblClick(int Button, int Id);
    // The desktop's notification area went away while the icon was shown.
    void TrayHostLost();
    // A change notice for the host's stored layout.
    void PropertyChanged(const QString &name);

private:
    NotifyIconData Record() const;
    void AddToTray();
    void RemoveFromTray();

    TrayBackend *m_backend;
    bool m_inTray = false;
    bool m_iconAdded = false;
    uint32_t m_iconId = 0;
    QString m_trayTip;
    TrayPicture m_trayIcon;
};
