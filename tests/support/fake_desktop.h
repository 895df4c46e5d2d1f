#pragma once
// Test doubles of the desktop services: a notification area that records
// every call and lets the test play the user's mouse on the icon, and a
// hot-key source whose key presses the test sends.

#include "services/hot_key_source.h"
#include "services/tray_backend.h"

#include <vector>

class FakeTrayBackend : public TrayBackend
{
public:
    struct Call
    {
        uint32_t Message;
        NotifyIconData Data;
    };

    void SetListener(Listener *listener) override { m_listener = listener; }
    Listener *CurrentListener() const override { return m_listener; }
    bool Shell_NotifyIcon(uint32_t message, const NotifyIconData &data) override;
    bool Available() const override { return m_available; }

    // Whether an icon is in the notification area, and the text it shows
    // (the tip up to its NUL).
    bool IconShown() const { return m_shown; }
    QString ShownTip() const { return m_tip; }
    QString ShownIcon() const { return m_icon; }
    const std::vector<Call> &Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    // The user's mouse on the icon: the callback message with this code.
    void Mouse(intptr_t code, uintptr_t id = 0);
    // The notification area comes or goes.
    void SetAvailable(bool available);

private:
    Listener *m_listener = nullptr;
    bool m_available = true;
    bool m_shown = false;
    uint32_t m_callbackMessage = 0;
    QString m_tip;
    QString m_icon;
    std::vector<Call> m_calls;
};

class FakeHotKeySource : public HotKeySource
{
public:
    void SetListener(Listener *listener) override { m_listener = listener; }
    std::vector<int> Start(const std::vector<int> &virtualKeyCodes) override;
    void Stop() override { m_watched.clear(); }

    const std::vector<int> &Watched() const { return m_watched; }
    // A press of Ctrl+Alt and this key; delivered only while it is watched.
    void Press(int virtualKeyCode);

private:
    Listener *m_listener = nullptr;
    std::vector<int> m_watched;
};
