#pragma once
// Modules of the program's own that are loaded the first time they are
// needed, so that a start pays only for what the window shows: each is a
// shared object <name>.so in the program's folder (D12; in a build tree, the
// folder of the executable).
//
// Any thread; calls are taken one at a time. SetFolder() only before the
// first Resolve(). A module, once loaded, stays loaded until the program
// ends (its code may be running in objects made from it).

#include <QFunctionPointer>
#include <QString>

namespace OnDemandModule {

// The function symbol of module name, loading the module first if need be;
// nullptr with the reason in *error when the module or the symbol is
// missing.
QFunctionPointer Resolve(const QString &name, const char *symbol, QString *error);

// Where modules are looked for instead of the program's folder; for tests,
// whose executables live elsewhere. Empty: the program's folder again.
void SetFolder(const QString &folder);

} // namespace OnDemandModule
