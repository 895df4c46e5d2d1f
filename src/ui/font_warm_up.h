#pragma once
// FontWarmUp: a program's first text measurement loads Qt's font database
// (fontconfig reads its configuration and lists every font) and resolves the
// families asked for, a family that is not installed through fontconfig's
// whole list of fallbacks. For the main window that comes to some tens of
// milliseconds inside its first show. A FontWarmUp does that work on a thread
// of its own while the main thread builds the window, which then finds the
// database loaded and the families resolved (the database is shared and
// locked, so either thread may come first; each thread keeps its own font
// engines, which cost little once the families are known).
//
// Made on the main thread once the QApplication exists; the destructor waits
// for the thread (long done by then), so it must go before the application.

#include <thread>

class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};
