#include "display_flush.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

DisplayFlush::DisplayFlush(QWidget *window)
{
    window->installEventFilter(this);
}

bool DisplayFlush::eventFilter(QObject *watched, QEvent *event)
{
    // A widget hears ShowToParent after its native window was asked to map.
    if (event->type() == QEvent::ShowToParent) {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x11->connection());
    }
    return QObject::eventFilter(watched, event);
}
