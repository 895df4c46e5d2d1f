#pragma once
// Qt's GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3) starts GTK inside the
// program, and GTK would put an application of its own, empty, on the
// accessibility bus beside Qt's: screen readers would list the player twice.
// Every window and dialog of the program is Qt's, so GTK's bridge has nothing
// to show. GTK reads NO_AT_BRIDGE once, when it starts; the variable is set
// only while the QApplication is made, so programs the player starts (a web
// browser for a link) keep their own accessibility.

namespace GtkAccessibility {

// Before the QApplication is made: whether NO_AT_BRIDGE was set here (false
// when the environment already had it).
bool KeepBridgeOffForStart();
// After it: takes the variable away again when KeepBridgeOffForStart set it.
void EndStart(bool setHere);

} // namespace GtkAccessibility
