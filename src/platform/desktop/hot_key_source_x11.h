#pragma once
// HotKeySourceX11: hot keys as passive key grabs on the X11 root window.
//
// Connection. The source opens a connection of its own to the X display given
// to the constructor ($DISPLAY when empty), at the first Start(), independent
// of the display Qt uses; it works when Qt runs offscreen. Its socket is
// watched by a QSocketNotifier: nothing polls, nothing runs while no key is
// pressed.
//
// Keys. Start() takes Windows virtual-key codes: letters (grabbed by their
// lower-case keysym), digits, Space, F1 to F24 and the numeric keypad's
// digits, +, -, *, / and decimal point. Each key is grabbed on every keycode
// that gives its keysym in the current keyboard map (a keycode counts for the
// first wanted keysym in its row), with Ctrl+Alt (Control+Mod1) and every
// combination of Caps Lock and Num Lock, so the locks do not switch the hot
// keys off. The grabs are checked: a key that another program holds is left
// out whole (none of its combinations stays grabbed), and so is a code with no
// X key or a key on no keycode. Start() returns the codes it took, in the
// order asked, each once. Calling Start() again replaces the set.
//
// Keyboard map. Start() reads the map afresh; while started, a change of the
// keyboard or modifier map (xmodmap, setxkbmap) releases the grabs and takes
// them again from the new map.
//
// Off. With no X display (none named, none reachable) or in a Wayland session
// (Qt's platform is Wayland, $WAYLAND_DISPLAY is set or $XDG_SESSION_TYPE is
// "wayland": an X server there sees keys only while its own windows have the
// focus) Start() returns nothing and the source stays off for its life. A lost
// connection switches it off the same way.
//
// Messages. Each reason for a hot key or all hot keys being off is written to
// standard error once in the life of the source, as one line starting with
// "cantorix: ".
//
// Delivery. Presses (not releases) of a taken key with Ctrl and Alt held are
// reported to the listener on the thread that created the source (the main
// thread), one at a time: presses that arrive while the listener runs (in a
// modal box's event loop, say) wait until it returns. The listener may call
// Stop() or delete the source. Auto-repeat reports each repeated press.
//
// Stop() releases every grab; no press is reported after it, not even one
// already read from the display. The destructor stops and disconnects.
//
// Main thread only; the listener is not owned and may be null.

#include "key_press_queue.h"
#include "services/hot_key_source.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

class HotKeySourceX11 final : public HotKeySource
{
public:
    explicit HotKeySourceX11(const QString &displayName = {});
    ~HotKeySourceX11() override;

    HotKeySourceX11(const HotKeySourceX11 &) = delete;
    HotKeySourceX11 &operator=(const HotKeySourceX11 &) = delete;

    void SetListener(Listener *listener) override;
    std::vector<int> Start(const std::vector<int> &virtualKeyCodes) override;
    void Stop() override;

private:
    bool connectOnce();
    void readKeyboardMap();
    std::vector<int> grabWanted();
    void releaseGrabs();
    void dropQueuedEvents();
    void onReadable();
    void switchOff(const QString &reason);
    void reportOnce(int code, const QString &text);

    QString m_displayName;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Listener *m_listener = nullptr;

    bool m_off = false; // no display, Wayland or a lost connection
    bool m_started = false;
    std::vector<int> m_wanted;             // codes asked for that have a keysym
    std::map<std::uint8_t, int> m_grabbed; // keycode -> code, for the grabs held
    std::uint16_t m_numLockMask = 0;
    std::uint8_t m_minKeycode = 0;
    std::uint8_t m_keysymsPerKeycode = 0;
    std::vector<std::uint32_t> m_keysyms; // the keyboard map, row by keycode
    std::set<int> m_reported;             // codes whose trouble was written out

    KeyPressQueue m_presses;
};
