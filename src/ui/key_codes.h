#pragma once
// Translation of Qt key events into the Windows virtual-key codes and shift
// bits (Shift 1, Ctrl 2, Alt 4) that the form's key handling speaks.

class QKeyEvent;

namespace KeyCodes {

// The virtual-key code of the event's key; 0 when it has none we use.
int VirtualKey(const QKeyEvent &event);

// Shift 1, Ctrl 2, Alt 4.
int ShiftState(const QKeyEvent &event);

} // namespace KeyCodes
