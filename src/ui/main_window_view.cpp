#include "main_window_view.h"

#include "accessible_factories.h"
#include "app/frm_main.h"
#include "app/window_layout.h"
#include "desktop/window_hook.h"
#include "form_window.h"
#include "key_codes.h"
#include "menu_binder.h"
#include "playback/stream_url.h"
#include "playlist_view.h"
#include "services/pictures.h"
#include "toolbar_icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// Label1 and Label2 as designed, in pixels.
constexpr int kLabel1Width = 49;
constexpr int kLabel1Height = 17;
constexpr int kLabel2Height = 41;
// Pictures smaller than this are repeated into one tile of at least this
// size first, so a tiny picture does not cost thousands of draws a paint.
constexpr int kMinTileSide = 64;

// The window's client area: it lays its controls out whenever its size
// changes and paints the background tiles over its background colour.
class ClientArea : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> resized;
    std::function<void(QPainter &)> paint;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (resized)
            resized();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (paint)
            paint(painter);
    }
};

// The picture as one tile. A small one is repeated into a larger tile whose
// copies start exactly where the picture's own would, so the window looks
// the same with fewer draws.
QPixmap TileFrom(const QImage &image)
{
    if (image.isNull())
        return QPixmap();
    const int across = (kMinTileSide + image.width() - 1) / image.width();
    const int down = (kMinTileSide + image.height() - 1) / image.height();
    if (across == 1 && down == 1)
        return QPixmap::fromImage(image);
    QPixmap tile(image.width() * across, image.height() * down);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column)
            painter.drawImage(column * image.width(), row * image.height(), image);
    }
    return tile;
}

} // namespace

MainWindowView::MainWindowView(frmMain &form, QWidget *parent) : QMainWindow(parent), m_form(form)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ToolbarIcons::WindowIcon());
    AccessibleFactories::Install();
    BuildMenus();
    BuildCentralWidget();

    FormWindow::Bind(*this, m_form, m_closing, [this] { SyncWindow(); });
    connect(&m_form, &frmMain::popupMenuRequested, this, [this](MenuItem *menu) {
        if (QMenu *qmenu = PopupMenu(menu))
            qmenu->exec(QCursor::pos());
    });
    connect(&m_form, &frmMain::popupMenuAtCurrentEntryRequested, this, [this](MenuItem *menu) {
        if (QMenu *qmenu = PopupMenu(menu))
            qmenu->exec(m_list->CurrentEntryPoint());
    });

    // The form's Timer1 runs on a real timer only while it is enabled, so an
    // idle player never wakes up.
    m_timer1 = new QTimer(this);
    connect(m_timer1, &QTimer::timeout, m_form.Timer1, &Timer::Tick);
    const auto syncTimer = [this] {
        if (m_form.Timer1->Enabled() && !m_timer1->isActive())
            m_timer1->start(m_form.Timer1->Interval());
        else if (!m_form.Timer1->Enabled())
            m_timer1->stop();
    };
    connect(m_form.Timer1, &Timer::changed, this, syncTimer);

    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    SyncWindow();
}

MainWindowView::~MainWindowView()
{
    qApp->removeEventFilter(this);
}

QFont MainWindowView::LabelFont()
{
    return QFont(QStringLiteral("Arial"), 10);
}

QMenu *MainWindowView::PopupMenu(const MenuItem *menu)
{
    if (menu == m_form.TrayMenu) {
        if (!m_trayMenu)
            m_trayMenu = MenuBinder::BuildMenu(m_form.TrayMenu, this);
        return m_trayMenu;
    }
    if (menu == m_form.PopMenu) {
        if (!m_popMenu)
            m_popMenu = MenuBinder::BuildMenu(m_form.PopMenu, this);
        return m_popMenu;
    }
    return nullptr;
}

void MainWindowView::BuildMenus()
{
    for (MenuItem *menu :
         {m_form.FileMenu, m_form.EditMenu, m_form.OptionsMenu, m_form.HelpMenuMain}) {
        menuBar()->addMenu(MenuBinder::BuildMenu(menu, this));
    }
}

void MainWindowView::BuildCentralWidget()
{
    // No Qt layouts: LayOut() places every control by the form's own rule.
    auto *client = new ClientArea(this);
    m_client = client;

    m_pane = new QWidget(client);
    // A container only: a screen reader passes over it without a name.
    m_pane->setObjectName(QStringLiteral("Picture2"));
    SyncPaneColour();
    m_pane->setAutoFillBackground(true);
    BuildToolbar(m_pane);

    m_slider = new QSlider(Qt::Horizontal, m_pane);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    m_slider->setAccessibleName(QStringLiteral("Volume"));
    m_label1 = new QLabel(m_pane);
    m_label1->setObjectName(QStringLiteral("Label1"));
    // A label without an accessible name is read by its text; the
    // description says what that text is.
    m_label1->setAccessibleDescription(QStringLiteral("Volume level"));
    m_label1->setFont(LabelFont());

    m_list = new PlaylistView(m_form, client);
    // The playlist takes the keyboard when the window first gets it; its focus
    // event applies the command states to the list as start-up left it.
    m_list->setFocus();

    // The status line: white text straight on the background.
    m_label2 = new QLabel(client);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setAccessibleDescription(QStringLiteral("Status"));
    m_label2->setFont(LabelFont());
    // A label draws no background of its own; a palette (not a style sheet,
    // which costs the first show a style of its own) makes the text white.
    QPalette statusColours = m_label2->palette();
    statusColours.setColor(QPalette::WindowText, Qt::white);
    m_label2->setPalette(statusColours);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label2->setWordWrap(true);

    client->resized = [this] { LayOut(); };
    client->paint = [this](QPainter &painter) { PaintBackground(painter); };
    setCentralWidget(client);

    const auto bindLabel = [](Label *model, QLabel *label) {
        connect(model, &Label::changed, label,
                [model, label] { label->setText(model->Caption()); });
    };
    bindLabel(m_form.Label1, m_label1);
    bindLabel(m_form.Label2, m_label2);
    connect(m_form.Slider1, &Slider::changed, this, &MainWindowView::SyncSlider);
    connect(m_slider, &QSlider::valueChanged, m_form.Slider1,
            [this](int value) { m_form.Slider1->SetValue(value); });
    SyncSlider();
}

void MainWindowView::BuildToolbar(QWidget *pane)
{
    m_toolbar = new QToolBar(pane);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setAccessibleName(QStringLiteral("Player controls"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Toolbar::Button &button : m_form.Toolbar1->Buttons()) {
        if (button.IsSeparator) {
            m_toolbar->addSeparator();
            continue;
        }
        // The tip doubles as the button's name, which is what screen readers say.
        QAction *action = m_toolbar->addAction(button.ToolTipText);
        action->setObjectName(button.Key);
        action->setToolTip(button.ToolTipText);
        const QString key = button.Key;
        connect(action, &QAction::triggered, &m_form,
                [this, key] { m_form.Toolbar1_ButtonClick(key); });
    }
    connect(m_form.Toolbar1, &Toolbar::changed, this, &MainWindowView::SyncToolbar);
    SyncToolbar();
}

void MainWindowView::SyncToolbar()
{
    const auto &buttons = m_form.Toolbar1->Buttons();
    for (QAction *action : m_toolbar->actions()) {
        for (const Toolbar::Button &button : buttons) {
            if (!button.IsSeparator && button.Key == action->objectName())
                action->setIcon(ToolbarIcons::Icon(button.Image));
        }
    }
}

void MainWindowView::SyncSlider()
{
    const Slider &model = *m_form.Slider1;
    const QSignalBlocker blocker(m_slider);
    m_slider->setRange(model.Min(), model.Max());
    m_slider->setValue(model.Value());
    m_slider->setEnabled(model.Enabled());
    m_slider->setToolTip(model.ToolTipText());
}

void MainWindowView::SyncWindow()
{
    setWindowTitle(m_form.Caption());
    setEnabled(m_form.Enabled());
    setAcceptDrops(m_form.AcceptDrops());

    // The hook answers the question of the minimum size while it is installed.
    Subclassbas2::WindowMessage minMax;
    minMax.Message = Subclassbas2::WindowMessage::GetMinMaxInfo;
    if (Subclassbas2::MainWndProc(m_form, minMax))
        setMinimumSize(minMax.MinTrackWidth, minMax.MinTrackHeight);
    else
        setMinimumSize(0, 0);

    if (m_form.Width() > 0 && m_form.Height() > 0 &&
        (m_form.Width() != width() || m_form.Height() != height()))
        resize(m_form.Width(), m_form.Height());

    // Changing a window flag hides the window; it is shown again below.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != m_form.TopMost())
        setWindowFlag(Qt::WindowStaysOnTopHint, m_form.TopMost());
    SyncBackground();

    // A window minimised into the tray comes back in the form's state, not
    // minimised; the state is cleared just before it is shown.
    if (m_form.Visible() && !isVisible() && isMinimized() &&
        m_form.WindowState() != Form::WindowStateKind::Minimized)
        ClearMinimized();
    FormWindow::SyncVisibility(*this, m_form, m_closing);
    SyncWindowState();
}

void MainWindowView::ClearMinimized()
{
    m_applyingState = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    m_applyingState = false;
}

void MainWindowView::SyncWindowState()
{
    const bool minimized = m_form.WindowState() == Form::WindowStateKind::Minimized;
    if (!isVisible() || minimized == isMinimized())
        return;
    if (!minimized) {
        ClearMinimized();
        return;
    }
    m_applyingState = true;
    showMinimized();
    m_applyingState = false;
}

void MainWindowView::SyncPaneColour()
{
    // The top pane keeps the theme's own window colour, whatever the window's
    // is; the toolbar's pictures are drawn in the theme's text colour on it.
    QPalette paneColours = QApplication::palette(m_pane);
    paneColours.setColor(QPalette::Window, paneColours.color(QPalette::Window));
    m_pane->setPalette(paneColours);
}

void MainWindowView::SyncBackground()
{
    // A negative colour is a system colour: the style's own window colour.
    const int32_t color = m_form.BackColor();
    QPalette palette = QApplication::palette(this);
    if (color >= 0) {
        const auto value = static_cast<uint32_t>(color);
        palette.setColor(QPalette::Window,
                         QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    }
    m_client->setAutoFillBackground(true);
    m_client->setPalette(palette);

    // A new picture, or none: the whole area is painted again.
    if (m_form.Image1Picture != m_tileHandle) {
        m_tileHandle = m_form.Image1Picture;
        const Pictures *pictures = m_form.Services().PicturesService;
        m_tile = TileFrom(pictures ? pictures->Picture(m_tileHandle).value<QImage>() : QImage());
        m_client->update();
    }
}

void MainWindowView::PaintBackground(QPainter &painter)
{
    if (m_tile.isNull())
        return;
    for (const QPoint &at : WindowLayout::Tiles(m_client->size(), m_tile.size()))
        painter.drawPixmap(at, m_tile);
}

void MainWindowView::LayOut()
{
    WindowLayout::Measures measures;
    measures.Client = m_client->size();
    measures.Minimized = isMinimized();
    measures.ToolbarHeight = m_toolbar->sizeHint().height();
    measures.SliderHeight = m_slider->sizeHint().height();
    measures.Label1Size =
        QSize(kLabel1Width, std::max(kLabel1Height, m_label1->fontMetrics().height()));
    measures.Label2Height = kLabel2Height;
    measures.Current = {m_toolbar->geometry(), m_slider->geometry(), m_label1->geometry(),
                        m_pane->geometry(),    m_list->geometry(),   m_label2->geometry()};
    const std::optional<WindowLayout::Arrangement> arranged = WindowLayout::Arrange(measures);
    if (!arranged)
        return;
    m_pane->setGeometry(arranged->Picture2);
    m_toolbar->setGeometry(arranged->Toolbar1);
    m_slider->setGeometry(arranged->Slider1);
    m_label1->setGeometry(arranged->Label1);
    m_list->setGeometry(arranged->List1);
    m_label2->setGeometry(arranged->Label2);
    m_form.Toolbar1->SetWidth(arranged->Toolbar1.width());
}

void MainWindowView::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The window's palette is the application's: the desktop's theme
        // changed, and the colours taken from the old one go.
        SyncPaneColour();
        SyncBackground();
        return;
    }
    if (event->type() != QEvent::WindowStateChange || m_applyingState || m_closing)
        return;
    if (!isMinimized()) {
        m_form.SetWindowState(isMaximized() ? Form::WindowStateKind::Maximized
                                            : Form::WindowStateKind::Normal);
        return;
    }
    // The user minimised the window: the hook may send it elsewhere instead.
    Subclassbas2::WindowMessage command;
    command.Message = Subclassbas2::WindowMessage::SysCommand;
    command.Command = Subclassbas2::SC_MINIMIZE;
    if (Subclassbas2::MainWndProc(m_form, command)) {
        // A window the form hid (to the tray) keeps its minimised state until
        // it is shown again: on X11, leaving that state maps the window, which
        // would leave an empty frame on screen.
        if (isVisible() && m_form.WindowState() != Form::WindowStateKind::Minimized)
            ClearMinimized();
        return;
    }
    m_form.SetWindowState(Form::WindowStateKind::Minimized);
}

namespace {

// What a drag brings, in the order given: the local files of a file
// manager's drag as paths, and the http(s) links a browser drags as their
// URLs, encoded as the browser sent them. Other schemes are left out.
QStringList DroppedItems(const QMimeData *mime)
{
    QStringList items;
    if (!mime || !mime->hasUrls())
        return items;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile()) {
            items << url.toLocalFile();
        } else if (url.isValid()) {
            const QString link = url.toString(QUrl::FullyEncoded);
            if (StreamUrl::IsStream(link))
                items << link;
        }
    }
    return items;
}

} // namespace

void MainWindowView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_form.AcceptDrops() && !DroppedItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindowView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_form.AcceptDrops() && !DroppedItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindowView::dropEvent(QDropEvent *event)
{
    if (!m_form.AcceptDrops())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Subclassbas2::WindowMessage drop;
    drop.Message = Subclassbas2::WindowMessage::DropFiles;
    drop.Files = DroppedItems(event->mimeData());
    QApplication::restoreOverrideCursor();
    event->acceptProposedAction();
    // The drag has ended for the file manager before the entries are added.
    QMetaObject::invokeMethod(
        this, [this, drop]() mutable { Subclassbas2::MainWndProc(m_form, drop); },
        Qt::QueuedConnection);
}

void MainWindowView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_form.ReportSize(width(), height());
}

void MainWindowView::closeEvent(QCloseEvent *event)
{
    // The form decides: it may ask questions and keep the window open.
    if (m_closing || !m_form.IsLoaded() || m_form.UnloadForm()) {
        m_closing = true;
        event->accept();
        return;
    }
    event->ignore();
}

bool MainWindowView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Only the first delivery of a key, to the focused widget of this
        // window; the same event is offered again to each parent.
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        const bool first = focus ? widget == focus : widget == this;
        if (first && widget->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int code = KeyCodes::VirtualKey(*key);
            if (code != 0)
                m_form.Form_KeyDown(code, KeyCodes::ShiftState(*key));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
