// A bare Qt Widgets window: a menu bar with one menu, a list view of a few
// rows and a line of status text. It loads nothing else, so its resident
// memory is what any Qt Widgets program of this shape pays on this desktop.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringListModel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."));
    file->addAction(QStringLiteral("&Save"));
    file->addSeparator();
    QObject::connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, &app,
                     &QApplication::quit);
    QStringListModel rows({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto *list = new QListView(&window);
    list->setModel(&rows);
    window.setCentralWidget(list);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
