#pragma once
// MainWindowView: draws frmMain with Qt Widgets and passes the user's actions
// into it. It decides nothing: captions, states and check marks come from the
// form's controls, and every click, key and close request goes to the form.

#include <QFont>
#include <QMainWindow>
#include <QPixmap>

class frmMain;
class MenuItem;
class QLabel;
class QMenu;
class QPainter;
class QSlider;
class QTimer;
class QToolBar;
class PlaylistView;

class MainWindowView : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowView(frmMain &form, QWidget *parent = nullptr);
    ~MainWindowView() override;

    // The font of the volume label and the status line.
    static QFont LabelFont();

    // The menu built for a hidden pop-up menu of the form (TrayMenu, PopMenu),
    // made when it is first asked for: no start-up pays for it.
    QMenu *PopupMenu(const MenuItem *menu);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildMenus();
    void BuildCentralWidget();
    void BuildToolbar(QWidget *pane);
    void SyncWindow();
    void SyncToolbar();
    void SyncSlider();
    void SyncWindowState();
    // Leaves the minimised state without telling the form, which decided it.
    void ClearMinimized();
    void SyncPaneColour();
    void SyncBackground();
    // Places the controls where the layout rule says for the client area's size.
    void LayOut();
    void PaintBackground(QPainter &painter);

    frmMain &m_form;
    QWidget *m_client = nullptr; // the central widget, which shows the tiles
    QWidget *m_pane = nullptr;   // Picture2
    PlaylistView *m_list = nullptr;
    QToolBar *m_toolbar = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QMenu *m_trayMenu = nullptr;
    QMenu *m_popMenu = nullptr;
    QTimer *m_timer1 = nullptr; // runs the form's Timer1
    int m_tileHandle = 0;       // the form's picture that m_tile was made from
    QPixmap m_tile;
    bool m_closing = false;
    bool m_applyingState = false; // the view is carrying out the form's window state
};
