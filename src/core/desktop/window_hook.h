#pragma once
// Subclassbas2: the main window's hook over the view's events. The minimum
// size is kept here so the view can enforce it while the user resizes.

namespace Subclassbas2 {

// Minimum outer size of the main window in pixels; set at start-up.
extern int MinWindowWidth;
extern int MinWindowHeight;

} // namespace Subclassbas2
