#pragma once
// TrayBackend: the desktop's notification area, spoken to the way the tray
// icon control (cSysTray) expects: one call taking an operation and a
// notification record, and mouse activity on the icon delivered back as a
// callback message to whoever listens (the control's "window procedure").
//
// Mouse codes carried in a callback's lParam: 512 move, 513/514 left button
// down/up, 515 left double click, 516/517 right down/up, 518 right double
// click. wParam carries the icon's id. Main thread only; callbacks arrive
// synchronously on it.

#include <QString>

#include <cstdint>

namespace NotifyIcon {
// Operations.
constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;
// Which fields of the record are meant.
constexpr uint32_t NIF_MESSAGE = 1;
constexpr uint32_t NIF_ICON = 2;
constexpr uint32_t NIF_TIP = 4;
// The size of the record in its form with a 64-character tip field.
constexpr uint32_t RecordSize = 88;
constexpr int TipFieldLength = 64;
} // namespace NotifyIcon

// The notification record. The icon is named, not handed over as pixels: the
// name is one of the program's own icons, which the backend knows how to draw.
struct NotifyIconData
{
    uint32_t cbSize = 0;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    QString hIcon; // empty: none
    // Exactly TipFieldLength characters when NIF_TIP is set: the tip, one NUL,
    // then blanks. What the desktop shows is the text before the NUL.
    QString szTip;
};

class TrayBackend
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A message for the icon's owner: uCallbackMessage of the add, the
        // icon's id and the mouse code.
        virtual void TrayMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
        // The desktop's notification area went away (false) or came (true).
        virtual void TrayHostChanged(bool available) = 0;
    };

    virtual ~TrayBackend() = default;
    // Replaces the listener; null stops the messages. The backend does not
    // own it.
    virtual void SetListener(Listener *listener) = 0;
    virtual Listener *CurrentListener() const = 0;
    // Carries out NIM_ADD, NIM_MODIFY or NIM_DELETE with the fields the record
    // flags. False when the desktop did not take it.
    virtual bool Shell_NotifyIcon(uint32_t message, const NotifyIconData &data) = 0;
    // False while no notification area is there to show an icon.
    virtual bool Available() const = 0;
};
