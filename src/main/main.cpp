// modSubMain: the program's entry. Builds the real services, hands the command
// line to a player that is already running, or else builds the main form and
// its view, runs the start-up sequence and then the event loop until the main
// form has unloaded.

#include "app/command_line.h"
#include "app/frm_main.h"
#include "cd_drive_thread.h"
#include "clock_random.h"
#include "desktop/media_controls.h"
#include "dialog_backend_qt.h"
#include "display_flush.h"
#include "event_pump_qt.h"
#include "file_registry.h"
#include "file_type_publisher_xdg.h"
#include "font_warm_up.h"
#include "form_view_factory.h"
#include "gtk_accessibility.h"
#include "hot_key_source_portal.h"
#include "hot_key_source_x11.h"
#include "instance_channel_local.h"
#include "main_window_view.h"
#include "media_player_thread.h"
#include "menu_binder.h"
#include "message_boxes_qt.h"
#include "mixer_on_demand.h"
#include "mixer_thread.h"
#include "mpris_service.h"
#include "pictures_qt.h"
#include "qt_translations.h"
#include "session_end_watch.h"
#include "settings_store_ini.h"
#include "shell_xdg.h"
#include "sound_on_demand.h"
#include "toolbar_icons.h"
#include "tray_backend_qt.h"

#include <QApplication>
#include <QMenu>

#include <cstdio>
#include <malloc.h>
#include <memory>

#include <utility>

namespace modSubMain {
namespace {

// Requests from later starts go to the main form's LinkExecute. Those that
// arrive while the start-up sequence still runs (inside one of its message
// boxes) wait until it has finished.
class LinkForwarder : public InstanceChannel::Listener
{
public:
    explicit LinkForwarder(frmMain &form) : m_form(form) {}
    void LinkExecute(const QString &commandText) override
    {
        if (m_ready)
            m_form.LinkExecute(commandText);
        else
            m_pending << commandText;
    }
    void SetReady()
    {
        m_ready = true;
        const QStringList pending = std::exchange(m_pending, {});
        for (const QString &text : pending)
            m_form.LinkExecute(text);
    }

private:
    frmMain &m_form;
    bool m_ready = false;
    QStringList m_pending;
};

// What a start hands to the running player, one request per file in order:
// each file's absolute path, or a stream URL as written, in double quotes
// (HandedFiles made them so); or the empty text alone when the command line
// names neither (the running player then only comes to the front).
QStringList RequestsFor(const QStringList &files)
{
    QStringList requests;
    for (const QString &file : files)
        requests << QLatin1Char('"') + file + QLatin1Char('"');
    if (requests.isEmpty())
        requests << QString();
    return requests;
}

// Qt draws on Wayland, or an X server serves a Wayland desktop (Xwayland),
// where grabs see keys only while one of its own windows has the focus.
bool IsWaylandSession()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE")
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// Answers what the command line asks besides running (the help, the version,
// a usage error) and returns the exit status; -1 when the program is to run.
int AnswerOtherRequest(const CommandLine::Reading &reading)
{
    switch (reading.What) {
    case CommandLine::Request::Run:
        return -1;
    case CommandLine::Request::ShowHelp:
        std::fputs(CommandLine::HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Request::ShowVersion:
        std::fputs(
            CommandLine::VersionText(QStringLiteral(CANTORIX_VERSION)).toLocal8Bit().constData(),
            stdout);
        return 0;
    case CommandLine::Request::UsageError:
        std::fputs(CommandLine::UsageErrorText(reading.Error).toLocal8Bit().constData(), stderr);
        return CommandLine::UsageErrorStatus;
    }
    return -1;
}

} // namespace

int Main(int argc, char **argv)
{
    // Every thread allocates from the one heap. The player idles in the tray
    // for hours, and a heap per thread keeps what a thread once used: the
    // start-up's threads alone (the font warm-up's, the mixer's, the CD
    // drive's) held some 330 KiB more that way, and sharing cost the start no
    // time that could be measured.
    mallopt(M_ARENA_MAX, 1);

    // --help and --version are answered before a display is opened, so they
    // work in any terminal.
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        const int status = AnswerOtherRequest(CommandLine::Read(raw, CommandLine::Mode::Early));
        if (status >= 0)
            return status;
    }

    const bool gtkBridgeOff = GtkAccessibility::KeepBridgeOffForStart();
    QApplication app(argc, argv);
    GtkAccessibility::EndStart(gtkBridgeOff);
    // No display name: Qt would append it to every window title, and the
    // titles are the forms' and boxes' captions exactly.
    QApplication::setApplicationName(QStringLiteral("cantorix"));
    QApplication::setApplicationVersion(QStringLiteral(CANTORIX_VERSION));
    // The window hides in the tray and boxes come and go; only unloading the
    // main form ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken out its own options; any other option is an error. The
    // files to open: several, as file managers pass them, or one path with
    // blanks in it.
    const CommandLine::Reading commandLine =
        CommandLine::Read(QApplication::arguments().mid(1), CommandLine::Mode::Complete);
    if (const int status = AnswerOtherRequest(commandLine); status >= 0)
        return status;
    QStringList files = frmMain::HandedFiles(commandLine.Arguments);

    // A running player takes the files; should it go away part-way, this
    // start becomes the player and opens the rest itself.
    InstanceChannelLocal channel;
    const QStringList requests = RequestsFor(files);
    qsizetype handed = 0;
    while (handed < requests.size() && channel.SendToRunning(requests.at(handed)))
        ++handed;
    if (handed == requests.size())
        return 0;
    files = files.mid(handed);
    // Qt's dialogs and standard buttons in the user's language; the program's
    // own texts stay as they are written. Those texts are English, so the
    // window is never mirrored for a right-to-left catalogue.
    const QtTranslations qtTexts;
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // This start is the player: its window's fonts load beside the rest.
    const FontWarmUp fonts;

    MessageBoxesQt boxes;
    EventPumpQt pump;
    SettingsStoreIni settings(SettingsStoreIni::DefaultFolder());
    FileRegistry registry(FileRegistry::DefaultFolder());
    FileTypePublisherXdg publisher;
    DialogBackendQt dialogs;
    // CANTORIX_CD_DEVICE names a drive or a disc image; unset or empty:
    // libcdio's default drive.
    // The drive runs on a thread of its own: a disc spinning up never holds
    // up the window.
    CdDriveThread cdDrive([source = qEnvironmentVariable("CANTORIX_CD_DEVICE")] {
        return std::make_unique<CdDriveOnDemand>(source);
    });
    // The master volume on a thread of its own: the slider and Mute never
    // wait on the sound server, and the window never waits for its library.
    MixerThread mixer([] { return MixerOnDemand::SystemVolume(); });
    // The sound engine runs on a thread of its own: no wait of it holds up
    // the window.
    MediaPlayerThread player([] { return std::make_unique<MediaPlayerOnDemand>(); });
    SystemClock clock;
    SystemRandom random;
    // The tray menu a StatusNotifierItem host shows by itself; made once the
    // form is, and declared first so the icon that exports it goes before it.
    std::unique_ptr<QMenu> trayHostMenu;
    TrayBackendQt tray([](const QString &) { return ToolbarIcons::WindowIcon(); });
    // Wayland lets no program grab keys: there the desktop portal's global
    // shortcuts take the X11 grabs' place.
    std::unique_ptr<HotKeySource> hotKeys;
    if (IsWaylandSession())
        hotKeys = std::make_unique<HotKeySourcePortal>();
    else
        hotKeys = std::make_unique<HotKeySourceX11>();
    ShellXdgOpen shell;
    PicturesQt pictures;
    FormServices services;
    services.Boxes = &boxes;
    services.Pump = &pump;
    services.Settings = &settings;
    services.Reg = &registry;
    services.Dialogs = &dialogs;
    services.Mci = &cdDrive;
    services.MixerService = &mixer;
    services.Player = &player;
    services.ClockService = &clock;
    services.RandomService = &random;
    services.Tray = &tray;
    services.Publisher = &publisher;
    services.HotKeys = hotKeys.get();
    services.PicturesService = &pictures;
    services.ShellService = &shell;

    frmMain form(services);
    trayHostMenu.reset(MenuBinder::BuildMenu(form.TrayMenu, nullptr));
    tray.SetHostMenu(trayHostMenu.get());
    LinkForwarder forwarder(form);
    channel.Listen(&forwarder);
    MainWindowView view(form);
    // The window is mapped while the start-up goes on after showing it.
    const DisplayFlush showAtOnce(&view);
    FormViewFactory formViews(&view);
    boxes.SetParentWidget(&view);
    dialogs.SetOwnerWindow(&view);
    QObject::connect(&form, &Form::unloaded, &app, &QApplication::quit, Qt::QueuedConnection);

    // The end of the session, or a signal to end. A signal or the session
    // manager's order to leave may arrive inside a box or dialog: the form
    // ends at once without asking, and every loop, the box's too, is left.
    SessionEndWatch sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatch::endNow, &form, [&form] {
        form.EndSession(false);
        // What was to be kept is kept; what is left is the way out.
        SessionEndWatch::NoteProgress();
        QCoreApplication::exit(0);
    });
    sessionEnd.SetSaveHandler([&form](bool mayAsk) { return form.EndSession(mayAsk); });

    form.Form_Load(files);
    if (!form.IsLoaded())
        return 0;
    forwarder.SetReady();
    // The desktop's media keys and sound menu: declared after the form, so
    // they go before it.
    MediaControls mediaControls(form);
    MprisService mpris(mediaControls);
    mpris.Start();
    return QApplication::exec();
}

} // namespace modSubMain

int main(int argc, char **argv)
{
    return modSubMain::Main(argc, argv);
}
