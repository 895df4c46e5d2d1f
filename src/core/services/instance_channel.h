#pragma once
// InstanceChannel: hands a command text to the player already running for this
// user, or becomes that player and receives the texts of later starts.

#include <QString>

class InstanceChannel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void LinkExecute(const QString &commandText) = 0;
    };

    virtual ~InstanceChannel() = default;
    // True when a running player took the text; the caller then exits.
    virtual bool SendToRunning(const QString &commandText) = 0;
    // Starts receiving requests; false when it cannot listen.
    virtual bool Listen(Listener *listener) = 0;
};
