// The main window's Qt view follows the form both ways: menu states and
// captions come from the model, triggers, keys, selection and closing go to it.

#include "main_window_view_fixture.h"

#include "playlist/clistbox.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class MainWindowViewTest : public MainWindowViewFixture
{
protected:
    MainWindowViewTest() { boxes.Clear(); }

    void Fill(int count)
    {
        QStringList paths;
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += "/music/song" + QByteArray::number(i) + ".mp3\r\n";
        const QString file = dir.filePath(QStringLiteral("list.ply"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        form->ListReader().ReadFileToList(*form->List2, file);
    }

    QAction *Action(const char *name) const
    {
        return view->findChild<QAction *>(QString::fromLatin1(name));
    }
    QListView *List() const { return view->findChild<QListView *>(QStringLiteral("List1")); }
    std::vector<int> ViewSelection() const
    {
        std::vector<int> rows;
        for (const QModelIndex &index : List()->selectionModel()->selectedIndexes())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QTemporaryDir dir;
};

TEST_F(MainWindowViewTest, ActionsFollowTheModelAndTheModelOwnsCheckMarks)
{
    QAction *remove = Action("RemoveMenu");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("&Remove"));
    EXPECT_EQ(remove->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_FALSE(remove->isEnabled());
    form->RemoveMenu->SetEnabled(true);
    EXPECT_TRUE(remove->isEnabled());

    QAction *pause = Action("PauseMenu");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("Pa&use\tAlt+P"));

    QAction *loop = Action("LoopMenu");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isChecked());
    loop->trigger();
    EXPECT_TRUE(form->LoopMenu->Checked());
    EXPECT_TRUE(loop->isChecked());
    loop->trigger();
    EXPECT_FALSE(form->LoopMenu->Checked());
    EXPECT_FALSE(loop->isChecked());

    // Hidden items stay hidden: the recent-list slots and the tray's own item
    // (in the tray's menu, made when first asked for).
    ASSERT_NE(view->PopupMenu(form->TrayMenu), nullptr);
    ASSERT_NE(Action("DelTrayIconMenu"), nullptr);
    EXPECT_FALSE(Action("DelTrayIconMenu")->isVisible());
}

TEST_F(MainWindowViewTest, SelectionTravelsBothWays)
{
    Fill(8);
    QItemSelectionModel *selection = List()->selectionModel();
    for (int row : {2, 5, 6})
        selection->select(form->List1->index(row), QItemSelectionModel::Select);
    EXPECT_EQ(form->List1->SelectedIndexes(), (std::vector<int>{2, 5, 6}));
    // The user's change ran the command-state rule.
    EXPECT_TRUE(Action("RemoveMenu")->isEnabled());
    EXPECT_FALSE(Action("MoveUpMenu")->isEnabled());

    Action("RemoveMenu")->trigger();
    EXPECT_EQ(form->List1->ListCount(), 5);
    EXPECT_EQ(ViewSelection(), std::vector<int>{2});
    EXPECT_EQ(form->List1->SelectedIndexes(), std::vector<int>{2});
    EXPECT_TRUE(Action("MoveUpMenu")->isEnabled());

    Action("MoveUpMenu")->trigger();
    EXPECT_EQ(ViewSelection(), std::vector<int>{1});
    EXPECT_EQ(List()->model()->data(List()->model()->index(1, 0)).toString(),
              QStringLiteral("song3.mp3"));

    Action("DeselectMenu")->trigger();
    EXPECT_TRUE(ViewSelection().empty());
}

TEST_F(MainWindowViewTest, TheWindowSeesKeysBeforeItsControls)
{
    Fill(3);
    // Keys go to the focused control, as they do for a user.
    view->show();
    QApplication::setActiveWindow(view.get());
    List()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), List());
    QSignalSpy about(form->AboutMenu, &MenuItem::clicked);
    QTest::keyClick(List(), Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(about.count(), 1);
    // Ctrl+A is the Add command's shortcut, not the list's select-all.
    QSignalSpy add(form->AddMenu, &MenuItem::clicked);
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(about.count(), 1);
    EXPECT_TRUE(form->List1->SelectedIndexes().empty());

    // Keypad minus reaches Remove even though its menu item is disabled.
    QSignalSpy remove(form->RemoveMenu, &MenuItem::clicked);
    form->List1->SetSelected(1, true);
    ASSERT_FALSE(form->RemoveMenu->Enabled());
    QTest::keyClick(List(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(form->List1->ListCount(), 2);
    EXPECT_EQ(form->List1->SelectedIndexes(), std::vector<int>{1});

    // With nothing selected it removes nothing and selects the first entry.
    form->DeselectMenu_Click();
    QTest::keyClick(List(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->List1->ListCount(), 2);
    EXPECT_EQ(form->List1->SelectedIndexes(), std::vector<int>{0});
    EXPECT_EQ(ViewSelection(), std::vector<int>{0});
}

TEST_F(MainWindowViewTest, ToolbarButtonsAreNamedByTheirTipsAndReachTheForm)
{
    auto *toolbar = view->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    QStringList names;
    for (QAction *action : toolbar->actions()) {
        if (!action->isSeparator()) {
            names << action->text();
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Add File(s) to PlayList"),
                                  QStringLiteral("Remove File(s) from PlayList"),
                                  QStringLiteral("Play Current List / Stop Play Toggle"),
                                  QStringLiteral("Pause / Resume Toggle"),
                                  QStringLiteral("Mute / Un-Mute Toggle"),
                                  QStringLiteral("HotKey Information"), QStringLiteral("Exit")}));
    QSignalSpy hotKeys(form->HotKeyMenu, &MenuItem::clicked);
    toolbar->actions().at(toolbar->actions().size() - 2)->trigger();
    EXPECT_EQ(hotKeys.count(), 1);
}

TEST_F(MainWindowViewTest, OpeningTheFileMenuRefreshesTheSeekItems)
{
    auto *fileMenu = view->findChild<QMenu *>(QStringLiteral("FileMenu"));
    ASSERT_NE(fileMenu, nullptr);
    form->IsPlaying = true;
    Q_EMIT fileMenu->aboutToShow();
    EXPECT_TRUE(Action("NextMenu")->isEnabled());
    form->IsPlaying = false;
    Q_EMIT fileMenu->aboutToShow();
    EXPECT_FALSE(Action("NextMenu")->isEnabled());
}

TEST_F(MainWindowViewTest, CloseAsksTheFormWhichMayKeepTheWindow)
{
    view->show();
    form->IsPlaying = true;
    boxes.Answer(MsgResult::No);
    view->close();
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(view->isVisible());

    boxes.Answer(MsgResult::Yes);
    view->close();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(view->isVisible());
}

} // namespace

namespace {

TEST_F(MainWindowViewTest, TheHorizontalScrollBarFollowsTheListsExtent)
{
    // 0 (option off) and 20 (on, with nothing wider than the list) show no
    // bar; a wider extent lets one come when an entry needs it.
    const std::pair<int, Qt::ScrollBarPolicy> cases[] = {
        {0, Qt::ScrollBarAlwaysOff},
        {20, Qt::ScrollBarAlwaysOff},
        {420, Qt::ScrollBarAsNeeded},
        {0, Qt::ScrollBarAlwaysOff},
    };
    for (const auto &[extent, policy] : cases) {
        form->List1->SetHorizontalExtent(extent);
        EXPECT_EQ(List()->horizontalScrollBarPolicy(), policy) << extent;
    }
}

} // namespace

namespace {

// A right click in the list leaves the selection as the user made it, so
// the pop-up menu it opens removes the chosen entries.
TEST_F(MainWindowViewTest, ARightClickKeepsTheSelectionForThePopUpMenu)
{
    view->show();
    QMenu *popup = view->PopupMenu(form->PopMenu);
    ASSERT_NE(popup, nullptr);
    QAction *remove = popup->findChild<QAction *>(QStringLiteral("RemovePop"));
    ASSERT_NE(remove, nullptr);

    struct Case
    {
        const char *where;
        int row; // the entry clicked; -1: below the last entry
    };
    const Case cases[] = {
        {"an entry that is not selected", 0},
        {"one of the selected entries", 3},
        {"below the last entry", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        form->List2->Clear();
        form->List1->Clear();
        Fill(5);
        ASSERT_EQ(form->List1->ListCount(), 5);
        QItemSelectionModel *selection = List()->selectionModel();
        for (int row : {1, 3})
            selection->select(form->List1->index(row), QItemSelectionModel::Select);
        ASSERT_EQ(form->List1->SelectedIndexes(), (std::vector<int>{1, 3}));

        QWidget *viewport = List()->viewport();
        QPoint at;
        if (c.row >= 0) {
            at = List()->visualRect(form->List1->index(c.row)).center();
        } else {
            const QRect last = List()->visualRect(form->List1->index(4));
            at = QPoint(last.center().x(), last.bottom() + last.height());
            ASSERT_TRUE(viewport->rect().contains(at));
            ASSERT_FALSE(List()->indexAt(at).isValid());
        }

        // What the menu sees when it opens; then the user picks Remove.
        std::vector<int> shownWith;
        std::vector<int> formWith;
        bool removeEnabled = false;
        const QMetaObject::Connection opened =
            QObject::connect(popup, &QMenu::aboutToShow, popup, [&] {
                shownWith = ViewSelection();
                formWith = form->List1->SelectedIndexes();
                removeEnabled = remove->isEnabled();
                QMetaObject::invokeMethod(
                    popup,
                    [popup, remove] {
                        popup->setActiveAction(remove);
                        QTest::keyClick(popup, Qt::Key_Return);
                        // A disabled item leaves the menu open; close it.
                        if (popup->isVisible())
                            popup->hide();
                    },
                    Qt::QueuedConnection);
            });
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        EXPECT_EQ(ViewSelection(), (std::vector<int>{1, 3}));
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        QObject::disconnect(opened);

        EXPECT_EQ(shownWith, (std::vector<int>{1, 3}));
        EXPECT_EQ(formWith, (std::vector<int>{1, 3}));
        EXPECT_TRUE(removeEnabled);
        QStringList left;
        for (int i = 0; i < form->List1->ListCount(); ++i)
            left << form->List1->List(i);
        EXPECT_EQ(left, (QStringList{QStringLiteral("song0.mp3"), QStringLiteral("song2.mp3"),
                                     QStringLiteral("song4.mp3")}));
    }
}

// "Place Icon in Tray on Minimize": on, a minimise sends the window to the
// tray and the icon brings it back as it was; off, it is a plain minimise.
// A file manager drags local files, a browser http(s) links; both come in
// the order given, and a drag of nothing else is refused.
TEST_F(MainWindowViewTest, ADropTakesLocalFilesAndWebLinksInTheirOrder)
{
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto entered = [this](const QList<QUrl> &urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        return enter.isAccepted();
    };
    EXPECT_FALSE(entered({QUrl(QStringLiteral("ftp://radio.example/x.mp3")),
                          QUrl(QStringLiteral("mailto:listener@radio.example"))}));
    EXPECT_TRUE(entered({QUrl(QStringLiteral("https://radio.example:8443"))}));

    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("http://127.0.0.1:9/live/a%20b.mp3")),
                  QUrl(QStringLiteral("ftp://radio.example/x.mp3")), QUrl::fromLocalFile(song),
                  QUrl(QStringLiteral("https://radio.example:8443"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The entries come once the drag is over for the source.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->List2->Items(),
              (QStringList{QStringLiteral("http://127.0.0.1:9/live/a%20b.mp3"), song,
                           QStringLiteral("https://radio.example:8443")}));
    EXPECT_EQ(form->List1->Items(),
              (QStringList{QStringLiteral("a%20b.mp3"), QStringLiteral("song.mp3"),
                           QStringLiteral("radio.example")}));
}

TEST_F(MainWindowViewTest, MinimiseGoesToTheTrayOnlyWithTheOption)
{
    view->show();
    QWindow *window = view->windowHandle();
    ASSERT_NE(window, nullptr);
    // On X11 a native window that leaves the minimised state is mapped again,
    // so one the form has hidden must not leave it until it is shown.
    std::vector<Qt::WindowState> leftWhileHidden;
    QObject::connect(window, &QWindow::windowStateChanged, view.get(), [&](Qt::WindowState state) {
        if (!form->Visible() && state != Qt::WindowMinimized)
            leftWhileHidden.push_back(state);
    });
    const auto minimise = [&] {
        view->setWindowState(view->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
    };

    ASSERT_TRUE(form->mnuSendTray->Checked());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        minimise();
        EXPECT_FALSE(view->isVisible());
        EXPECT_FALSE(form->Visible());
        EXPECT_TRUE(tray.IconShown());
        EXPECT_TRUE(leftWhileHidden.empty());

        tray.Mouse(515); // a double click on the icon
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(view->isMinimized());
        EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMinimized));
        EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
        EXPECT_FALSE(tray.IconShown());
    }

    Action("mnuSendTray")->trigger();
    ASSERT_FALSE(form->mnuSendTray->Checked());
    minimise();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isMinimized());
    EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Minimized);
    EXPECT_FALSE(tray.IconShown());
    view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
    EXPECT_TRUE(leftWhileHidden.empty());
}

} // namespace
