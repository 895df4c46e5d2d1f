#pragma once
// HotKeySource: keys pressed with Ctrl+Alt anywhere on the desktop, reported
// on the main thread as virtual-key codes.

#include <vector>

class HotKeySource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void HotKey(int virtualKeyCode) = 0;
    };

    virtual ~HotKeySource() = default;
    virtual void SetListener(Listener *listener) = 0;
    // Starts watching the given keys; returns the codes that could be taken.
    virtual std::vector<int> Start(const std::vector<int> &virtualKeyCodes) = 0;
    virtual void Stop() = 0;
};
