// drag_source: drags files onto another program, as a file manager would, or
// links, as a browser would.
//
//     drag_source PATH_OR_LINK...
//
// Shows a small window titled "Drag Source" near the top left corner of the
// screen. A press of the left mouse button in it starts a drag whose data is
// the list of the paths as file URLs and of the links (arguments that begin
// with a scheme and "://", such as http://...) as they are written
// (text/uri-list), in the order given; the
// drag follows the pointer until the button is released. The program then
// prints how the drop ended ("drop: copy", "drop: move", "drop: link" or
// "drop: ignored") and goes on running: on X11 the target fetches the data
// from the source after the drop, so the source must still be there. It ends
// when it is told to (SIGTERM), or by itself a minute after the drop.

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

const char *ActionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignored";
    }
}

class DragSource : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("%1 file(s)").arg(m_urls.size()), this));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_started)
            return;
        m_started = true;
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drop: %s\n", ActionName(action));
        std::fflush(stdout);
        QTimer::singleShot(60000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> m_urls;
    bool m_started = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: drag_source PATH_OR_LINK...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString &arg : args) {
        const QUrl link(arg, QUrl::StrictMode);
        if (arg.contains(QStringLiteral("://")) && link.isValid() && !link.scheme().isEmpty() &&
            !link.isLocalFile())
            urls.append(link);
        else
            urls.append(QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()));
    }

    DragSource window(urls);
    window.setGeometry(40, 40, 160, 100);
    window.show();
    return QApplication::exec();
}
