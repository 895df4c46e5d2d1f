#pragma once
// The program's own accessible interfaces (menu items, address links), made
// known to Qt's accessibility once. Install() may be called any number of
// times; views call it before they build anything a screen reader can ask
// about. Main thread only.

namespace AccessibleFactories {

void Install();

} // namespace AccessibleFactories
