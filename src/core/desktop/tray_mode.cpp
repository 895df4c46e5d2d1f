// Tray mode of the main window: going to the notification area and back, the
// icon's tips, its menu, and the option that sends the window there when it
// is minimised.

#include "app/frm_main.h"

#include "app/settings_values.h"
#include "desktop/csystray.h"
#include "playback/stream_url.h"
#include "playlist/path_parser.h"
#include "services/media_player.h"
#include "services/tray_backend.h"

namespace {
const QString kTipSeparator = QStringLiteral("  -  ");

// The file name with its extension of a queue item (a stream's host when
// its URL names no file); empty for no item.
QString QueueFileName(const QStringList &queue, int index)
{
    if (index < 0 || index >= queue.size())
        return QString();
    return ParsePathParts_::DisplayName(queue.at(index));
}
} // namespace

QString frmMain::QueueTipText() const
{
    QString tip = AppTitle() + kTipSeparator + QueueFileName(PlayQueue, QueueIndex);
    // A playing station's title follows the stream's name.
    if (IsPlaying && m_services.Player && StreamUrl::IsStream(PlayQueue.value(QueueIndex))) {
        const QString nowPlaying = m_services.Player->Tags().NowPlaying;
        if (!nowPlaying.isEmpty())
            tip += kTipSeparator + nowPlaying;
    }
    return tip;
}

void frmMain::SetUpTray()
{
    cSysTray1 = std::make_unique<cSysTray>(m_services.Tray);
    // The window's stored instance of the control.
    cSysTray1->ReadProperties(
        {{QStringLiteral("intray"), false},
         {QStringLiteral("trayicon"),
          QVariant::fromValue(TrayPicture{TrayPicture::vbPicTypeIcon, QStringLiteral("Cantorix")})},
         {QStringLiteral("traytip"), cSysTray::DefaultTip()}});
    connect(cSysTray1.get(), &cSysTray::MouseMove, this, &frmMain::cSysTray1_MouseMove);
    connect(cSysTray1.get(), &cSysTray::MouseDown, this, &frmMain::cSysTray1_MouseDown);
    connect(cSysTray1.get(), &cSysTray::MouseDblClick, this, &frmMain::cSysTray1_MouseDblClick);
    // A window hidden in a tray that has gone would be out of reach.
    connect(cSysTray1.get(), &cSysTray::TrayHostLost, this, [this] {
        if (IsLoaded() && !Visible())
            Show();
    });
}

bool frmMain::TrayHostAvailable() const
{
    return m_services.Tray && m_services.Tray->Available();
}

void frmMain::MinTrayMenu_Click()
{
    cSysTray1->SetInTray(true);
    cSysTray1->SetTrayTip(QueueTipText());
    // Hidden, the window also leaves the taskbar and the task switcher.
    if (TrayHostAvailable())
        Hide();
}

void frmMain::RestoreTray_Click()
{
    DelTrayIconMenu->Click();
    Show();
    BringToFront();
}

void frmMain::DelTrayIconMenu_Click()
{
    cSysTray1->SetInTray(false);
}

void frmMain::mnuSendTray_Click()
{
    mnuSendTray->SetChecked(!mnuSendTray->Checked());
    // Written at once: the window hook reads it at every minimise.
    WriteSetting(AppTitle(), QStringLiteral("Min Tray"),
                 SettingsValues::FromBool(mnuSendTray->Checked()));
}

QString frmMain::TrayTipNow() const
{
    if (!IsPlaying)
        return AppTitle();
    return QueueTipText();
}

void frmMain::RenewTrayTip()
{
    if (cSysTray1 && cSysTray1->InTray())
        cSysTray1->SetTrayTip(TrayTipNow());
}

void frmMain::cSysTray1_MouseMove(int /*Id*/)
{
    cSysTray1->SetTrayTip(TrayTipNow());
}

void frmMain::cSysTray1_MouseDown(int Button, int /*Id*/)
{
    if (Button != 2)
        return;
    TrayMenu_Click();
    Q_EMIT popupMenuRequested(TrayMenu);
}

void frmMain::TrayMenu_Click()
{
    NextTray->SetEnabled(IsPlaying);
    PrevTray->SetEnabled(IsPlaying);
}

void frmMain::cSysTray1_MouseDblClick(int Button, int /*Id*/)
{
    if (Button != 1)
        return;
    Show();
    BringToFront();
    cSysTray1->SetInTray(false);
}
