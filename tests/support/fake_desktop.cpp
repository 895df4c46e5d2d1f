#include "fake_desktop.h"

#include <algorithm>

bool FakeTrayBackend::Shell_NotifyIcon(uint32_t message, const NotifyIconData &data)
{
    m_calls.push_back({message, data});
    if (!m_available)
        return false;
    const auto apply = [this, &data] {
        if (data.uFlags & NotifyIcon::NIF_TIP)
            m_tip = data.szTip.left(data.szTip.indexOf(QChar(u'\0')));
        if (data.uFlags & NotifyIcon::NIF_ICON)
            m_icon = data.hIcon;
        if (data.uFlags & NotifyIcon::NIF_MESSAGE)
            m_callbackMessage = data.uCallbackMessage;
    };
    switch (message) {
    case NotifyIcon::NIM_ADD:
        if (m_shown)
            return false;
        m_shown = true;
        m_tip.clear();
        m_icon.clear();
        apply();
        return true;
    case NotifyIcon::NIM_MODIFY:
        if (!m_shown)
            return false;
        apply();
        return true;
    case NotifyIcon::NIM_DELETE:
        if (!m_shown)
            return false;
        m_shown = false;
        return true;
    default:
        return false;
    }
}

void FakeTrayBackend::Mouse(intptr_t code, uintptr_t id)
{
    if (m_shown && m_listener)
        m_listener->TrayMessage(m_callbackMessage, id, code);
}

void FakeTrayBackend::SetAvailable(bool available)
{
    m_available = available;
    if (!available)
        m_shown = false;
    if (m_listener)
        m_listener->TrayHostChanged(available);
}

std::vector<int> FakeHotKeySource::Start(const std::vector<int> &virtualKeyCodes)
{
    m_watched = virtualKeyCodes;
    return m_watched;
}

void FakeHotKeySource::Press(int virtualKeyCode)
{
    if (m_listener &&
        std::find(m_watched.begin(), m_watched.end(), virtualKeyCode) != m_watched.end())
        m_listener->HotKey(virtualKeyCode);
}
