// modSubMain: the program's entry. Builds the real services, the main form and
// its view, runs the start-up sequence and then the event loop until the main
// form has unloaded.

#include "app/frm_main.h"
#include "event_pump_qt.h"
#include "main_window_view.h"
#include "message_boxes_qt.h"

#include <QApplication>

namespace modSubMain {

int Main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cantorix"));
    QApplication::setApplicationDisplayName(frmMain::AppTitle());
    QApplication::setApplicationVersion(QStringLiteral(CANTORIX_VERSION));
    // The window hides in the tray and boxes come and go; only unloading the
    // main form ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxesQt boxes;
    EventPumpQt pump;
    FormServices services;
    services.Boxes = &boxes;
    services.Pump = &pump;

    frmMain form(services);
    MainWindowView view(form);
    boxes.SetParentWidget(&view);
    QObject::connect(&form, &Form::unloaded, &app, &QApplication::quit, Qt::QueuedConnection);

    // The command line is one playlist path, possibly with spaces in it.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    form.Form_Load(args.join(QLatin1Char(' ')));
    if (!form.IsLoaded())
        return 0;
    return QApplication::exec();
}

} // namespace modSubMain

int main(int argc, char **argv)
{
    return modSubMain::Main(argc, argv);
}
