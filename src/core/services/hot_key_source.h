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
        // One press at a time, on the main thread; presses that come while
        // this runs (in a nested event loop) wait until it returns.
        virtual void HotKey(int virtualKeyCode) = 0;
    };

    virtual ~HotKeySource() = default;
    // Not owned; may be null.
    virtual void SetListener(Listener *listener) = 0;
    // Starts watching the given keys, replacing any set watched before;
    // returns the codes that could be taken (empty when hot keys are not
    // possible here at all).
    virtual std::vector<int> Start(const std::vector<int> &virtualKeyCodes) = 0;
    // Releases the keys; no notification arrives after it.
    virtual void Stop() = 0;
};
