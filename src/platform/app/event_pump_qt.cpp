#include "event_pump_qt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void EventPumpQt::ProcessPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void EventPumpQt::Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}
