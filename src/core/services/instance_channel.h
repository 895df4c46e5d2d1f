#pragma once
// InstanceChannel: hands a command text to the player already running for this
// user, or becomes that player and receives the texts of later starts.
//
// Every start calls SendToRunning() with its command text first; when it
// returns true the start exits, otherwise it calls Listen() and carries on as
// the running player. The text is never interpreted on the way: the receiving
// LinkExecute() gets exactly the text that was sent (the empty text included).
// Main thread only.

#include <QString>

class InstanceChannel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Called on the main thread from the event loop, never from inside
        // SendToRunning() or Listen(); texts arrive in the order they were
        // taken. May run a nested event loop (a modal box), in which later
        // texts are delivered too.
        virtual void LinkExecute(const QString &commandText) = 0;
    };

    virtual ~InstanceChannel() = default;
    // True when a running player took the text; the caller then exits. False
    // when there is none, or it did not answer in time: the caller then
    // becomes a player itself and calls Listen() at once. Blocks for a bounded
    // time without running the event loop.
    virtual bool SendToRunning(const QString &commandText) = 0;
    // Starts receiving texts for the listener (not owned; it must outlive the
    // channel). False when another player holds the channel or it cannot be
    // opened; the caller then runs without receiving texts.
    virtual bool Listen(Listener *listener) = 0;
};
