// The end of the desktop session, or a signal to end: closing with the
// questions when the session manager allows them, without a box otherwise.

#include "app/frm_main.h"

#include "app/mod_application.h"
#include "desktop/win_hook.h"

#include <QDir>

#include <utility>

bool frmMain::EndSession(bool mayAsk)
{
    if (!IsLoaded())
        return true;
    // Exit's own questions may be open already: the user may never answer
    // them before the session is gone, so that end goes without asking.
    if (mayAsk && !m_unloading)
        return UnloadForm();

    const bool wasUnloading = std::exchange(m_unloading, true);
    EndRunForClose();
    UnhookMainWindow();
    StopAcceptingDrops();
    WriteOptionsAtExit();
    WriteBackgroundImageAtExit();
    KeepUnsavedListForRecovery();
    // What the user made is kept; from here a handler that was waiting in a
    // box changes nothing as it returns.
    m_sessionEnded = true;
    CloseForGood();
    m_unloading = wasUnloading;
    return true;
}

QString frmMain::RecoveryListPath() const
{
    QString folder = RecoveryFolder;
    if (folder.isEmpty()) {
        const QString state = qEnvironmentVariable("XDG_STATE_HOME");
        // Relative values are invalid by the base directory rules.
        folder = QDir::isAbsolutePath(state) ? state
                                             : QDir::homePath() + QStringLiteral("/.local/state");
        folder += QStringLiteral("/cantorix");
    }
    return QDir(folder).filePath(QStringLiteral("Recovered Playlist.ply"));
}
