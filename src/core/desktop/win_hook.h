#pragma once
// WinHook: the main window's hot-key hook. It asks the hot-key source to
// watch the table's keys (each with Ctrl and Alt, whichever program has the
// focus) and hands every press to frmMain::WinHook1_HotKey as its virtual-key
// code. Watching starts when the window is created and stops when it unloads
// or is destroyed; no key arrives after that. Main thread only.

#include "services/hot_key_source.h"

#include <vector>

class frmMain;

class WinHook : public HotKeySource::Listener
{
public:
    // The source may be null (no desktop to watch): nothing is reported.
    WinHook(frmMain &form, HotKeySource *source);
    ~WinHook() override;

    // The keys watched: the virtual-key codes of the hot-key table.
    static const std::vector<int> &Keys();

    void StartWatching();
    void StopWatching();
    bool Watching() const { return m_watching; }

    void HotKey(int virtualKeyCode) override;

private:
    frmMain &m_form;
    HotKeySource *m_source;
    bool m_watching = false;
};
