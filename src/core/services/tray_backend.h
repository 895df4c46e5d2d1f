#pragma once
// TrayBackend: one icon in the desktop's notification area. Mouse activity is
// reported with window-message codes: 513/514 left down/up, 515 left double
// click, 516/517 right down/up, 512 move.

#include <QString>

class TrayBackend
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void TrayCallback(int message) = 0;
    };

    virtual ~TrayBackend() = default;
    virtual void SetListener(Listener *listener) = 0;
    virtual bool Add(const QString &tip) = 0;
    virtual bool Modify(const QString &tip) = 0;
    virtual bool Delete() = 0;
    // False when no notification area host is there to show the icon.
    virtual bool Available() const = 0;
};
