#pragma once
// DisplayFlush: hands a window's requests to the display server as soon as
// the window has been shown. Qt's X11 platform queues the request to map the
// window and sends it with the next request that waits for a reply, or when
// the event loop next goes to sleep; the start-up still has work to do after
// the first show (the master volume is opened, the last list read), and the
// window manager can frame and map the window meanwhile. Where Qt does not
// draw through X11 (Wayland, offscreen) it does nothing.
//
// Watches the one widget it is made for, which must outlive it; main thread.

#include <QObject>

class QWidget;

class DisplayFlush : public QObject
{
public:
    explicit DisplayFlush(QWidget *window);
    DisplayFlush(const DisplayFlush &) = delete;
    DisplayFlush &operator=(const DisplayFlush &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
