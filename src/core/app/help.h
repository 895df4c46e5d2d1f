#pragma once
// The Help menu's fixed places: the help pages beside the program and the
// maker's addresses (build-time settings).

#include <QString>

namespace HelpFiles {

// The folder the program runs from: the one set with SetProgramFolder(), or
// else the executable's folder (which needs a QCoreApplication).
QString ProgramFolder();
// Overrides the program's folder, for tests and for layouts where the help
// pages live elsewhere; the empty text goes back to the executable's folder.
// Main thread only.
void SetProgramFolder(const QString &folder);

// "<program folder>/Help/index.html".
QString DocumentPath();

// The maker's mail address and web site, as the build set them.
QString MakerMail();
QString MakerWeb();

// "mailto:<address>?subject=Mail from Cantorix".
QString MailTarget();

} // namespace HelpFiles
