// Registering the playlist file type with the desktop.

#include "app/frm_main.h"
#include "desktop/associate_file_type.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// Rewritten at every start, whatever owned ".ply" before; the result is not
// looked at, since start-up goes on either way.
void frmMain::RegisterPlaylistType()
{
    if (!Services().Reg)
        return;
    // Without an application object the running program is unknown; the keys
    // are still written, but nothing is published.
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const AssociateFileType_::Context context{*Services().Reg, Boxes(), Services().Publisher,
                                              program};
    AssociateFileType_::AssociateFileType(
        context, u".ply"_s, QString(), QString(), QString(), QString(), 0, AppTitle(), QString(),
        u"Open with Cantorix"_s, QString(), u"\"%1\""_s, QString(), true);
}
