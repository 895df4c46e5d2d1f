#pragma once
// What every top-level view does with its form: follow its changes, come to
// the front when asked, and close for good when the form unloads.

#include <QWidget>

#include <functional>

class Form;

namespace FormWindow {

// Calls sync() on every change of the form, raises and activates the window
// on a front request, and closes it when the form unloads, setting closing
// first (a view must not hide or touch the form after that). The window must
// outlive neither the form nor closing.
void Bind(QWidget &window, Form &form, bool &closing, std::function<void()> sync);

// Shows or hides the window as the form's visibility says; a window that is
// closing for good is left alone.
void SyncVisibility(QWidget &window, const Form &form, bool closing);

} // namespace FormWindow
