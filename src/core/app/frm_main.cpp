#include "app/frm_main.h"

#include "desktop/csystray.h"
#include "desktop/win_hook.h"
#include "dialogs/common_dialog.h"
#include "playback/ccd.h"
#include "playback/player_events.h"
#include "playlist/clistbox.h"
#include "playlist/cmru.h"
#include "services/media_player.h"

frmMain::frmMain(const FormServices &services, QObject *parent)
    : Form(QStringLiteral("frmMain"), parent), m_services(services)
{
    BuildControls();
    BuildMenus();
    connect(Slider1, &Slider::valueChanged, this, [this] { Slider1_Change(); });
    connect(Timer1, &Timer::ticked, this, [this] { Timer1_Timer(); });
    if (m_services.Player) {
        m_playerEvents = std::make_unique<PlayerEvents>(*this);
        m_services.Player->SetListener(m_playerEvents.get());
    }
    SetUpTray();
    // Watching starts once the start-up has ended (Form_Load): a key pressed
    // earlier would act on a list not loaded yet.
    WinHook1 = std::make_unique<WinHook>(*this, m_services.HotKeys);
}

frmMain::~frmMain()
{
    WinHook1.reset();
    cSysTray1.reset();
    if (m_services.Player)
        m_services.Player->SetListener(nullptr);
    if (m_mixerEvents && m_services.MixerService)
        m_services.MixerService->SetListener(nullptr);
}

QString frmMain::AppTitle()
{
    return QStringLiteral("Cantorix");
}

QString frmMain::WithoutQuotes(const QString &text)
{
    QString path = text;
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    return path;
}

void frmMain::BuildControls()
{
    // The window as designed: 4995 x 3585 twips at 15 twips per pixel.
    SetCaption(QStringLiteral("Cantorix"));
    SetSize(333, 239);

    List1 = new ListBox(QStringLiteral("List1"), this);
    List2 = new ListBox(QStringLiteral("List2"), this);
    Timer1 = new Timer(QStringLiteral("Timer1"), 500, this);
    Slider1 = new Slider(QStringLiteral("Slider1"), this);
    Slider1->SetToolTipText(QStringLiteral("Volume Control"));
    Label1 = new Label(QStringLiteral("Label1"), this);
    Label2 = new Label(QStringLiteral("Label2"), this);

    Toolbar1 = new Toolbar(QStringLiteral("Toolbar1"), this);
    const auto button = [this](const char *key, const char *description, const char *tip) {
        Toolbar1->AddButton({QString::fromLatin1(key), QString::fromLatin1(description),
                             QString::fromLatin1(tip), QString(), false});
    };
    const auto separator = [this](const char *key) {
        Toolbar1->AddButton({QString::fromLatin1(key), QString(), QString(), QString(), true});
    };
    button("Add", "Add Files", "Add File(s) to PlayList");
    button("Remove", "Remove", "Remove File(s) from PlayList");
    separator("sep1");
    button("Play", "Play", "Play Current List / Stop Play Toggle");
    button("Pause", "Pause", "Pause / Resume Toggle");
    separator("sep2");
    button("Mute", "Mute", "Mute / Un-Mute Toggle");
    separator("sep3");
    button("About", "About", "HotKey Information");
    button("Exit", "Exit", "Exit");

    Toolbar_ImageList = {QStringLiteral("Add"),  QStringLiteral("Remove"), QStringLiteral("Mute"),
                         QStringLiteral("Exit"), QStringLiteral("Pause"),  QStringLiteral("Play"),
                         QStringLiteral("About")};
}

MsgResult frmMain::MsgBox(const QString &text, MsgIcon icon, MsgButtons buttons, int defaultButton,
                          bool foreground)
{
    MessageBoxRequest box;
    box.Text = text;
    box.Caption = AppTitle();
    box.Icon = icon;
    box.Buttons = buttons;
    box.DefaultButton = defaultButton;
    box.Foreground = foreground;
    if (!m_services.Boxes || m_sessionEnded)
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    return m_services.Boxes->Show(box);
}
