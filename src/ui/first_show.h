#pragma once
// The first show of the main window at start-up. The window manager needs the
// processor to frame and map a new window, and the rest of the start-up would
// take it first (on a two-core machine the window came up about ten
// milliseconds later). So the start-up waits, in a nested event loop that
// takes no user input, until the window is on screen or limitMs has passed;
// keys and clicks that come meanwhile wait for the end of the start-up, as
// they would have without the wait. Main thread.

class QWidget;

namespace FirstShow {

// Call right after window.show(). Returns at once when the window is already
// exposed, minimised or not shown.
void AwaitOnScreen(QWidget &window, int limitMs = 100);

} // namespace FirstShow
