#pragma once
// SettingsReg_: writes and deletes registry values and whole keys under a
// root passed as its handle value (RegistryRoot::ClassesRoot, 0x80000000,
// and the others of services/registry.h). Key paths are relative to the root,
// with backslashes between levels; an empty value name is the key's default
// value.
//
// Every operation returns true on success. On failure, unless Quiet, it first
// shows a warning box (caption "Cantorix", OK, system-modal, brought to the
// foreground) whose text is the operation's two halves on one line:
//   SaveRegistryString:  "An error occurred attempting to save a setting to the Windows Registry."
//   DeleteRegistryValue: "An error occurred attempting to delete a setting from the Windows
//                         Registry."
//   DeleteRegistryKey:   "An error occurred attempting to delete a key from the Windows Registry."
//
// Main thread only. DeleteRegistryKey keeps its list, depth and failure mark
// in the module across its own recursion: it must not be entered again while
// it runs (its registry must not call back into it).

#include <QString>

class MessageBoxes;
class Registry;

namespace SettingsReg_ {

// Stores Text as the string value ValueName of the key, creating the key and
// every missing level.
bool SaveRegistryString(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                        const QString &ValueName, const QString &Text, bool Quiet);

// Deletes the value ValueName of an existing key. A missing key or value is a
// failure.
bool DeleteRegistryValue(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                         const QString &ValueName, bool Quiet);

// Deletes the key and every key below it: collects the branch first (each key
// after its parent, children in enumeration order), then deletes from the last
// collected to the first, so children go before their parents. A missing key,
// or any key of the branch that cannot be enumerated or deleted, is a failure;
// keys deleted before the failure stay deleted.
bool DeleteRegistryKey(Registry &Reg, MessageBoxes &Boxes, unsigned Root, const QString &KeyPath,
                       bool Quiet);

} // namespace SettingsReg_
