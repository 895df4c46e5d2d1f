#include "menu_binder.h"

#include "app/controls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace MenuBinder {
namespace {

void Sync(QAction *action, const MenuItem *item)
{
    if (item->IsSeparator()) {
        action->setSeparator(true);
        action->setVisible(item->Visible());
        return;
    }
    action->setText(item->Caption());
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // Only a checked item shows a check mark; an unchecked item is a plain one,
    // so no empty check box is drawn beside ordinary commands.
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
}

} // namespace

void Bind(QAction *action, MenuItem *item)
{
    action->setObjectName(item->Name());
    if (!item->Shortcut().isEmpty()) {
        action->setShortcut(QKeySequence(item->Shortcut(), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    Sync(action, item);
    QObject::connect(item, &MenuItem::changed, action, [action, item] { Sync(action, item); });
    QObject::connect(action, &QAction::triggered, item, [action, item] {
        item->Click();
        Sync(action, item);
    });
}

QMenu *BuildMenu(MenuItem *menu, QWidget *parent)
{
    auto *qmenu = new QMenu(menu->Caption(), parent);
    qmenu->setObjectName(menu->Name());
    QObject::connect(qmenu, &QMenu::aboutToShow, menu, [menu] { menu->Click(); });
    for (MenuItem *item : menu->Items()) {
        if (!item->Items().empty()) {
            QMenu *sub = BuildMenu(item, qmenu);
            QAction *action = qmenu->addMenu(sub);
            action->setObjectName(item->Name());
            QObject::connect(item, &MenuItem::changed, action, [action, item] {
                action->setText(item->Caption());
                action->setEnabled(item->Enabled());
                action->setVisible(item->Visible());
            });
            continue;
        }
        auto *action = new QAction(qmenu);
        Bind(action, item);
        qmenu->addAction(action);
    }
    return qmenu;
}

} // namespace MenuBinder
