#include "menu_binder.h"

#include "app/controls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QVariant>

namespace MenuBinder {
namespace {

const char *const ItemProperty = "cantorixMenuItem";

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
    // An option shows its check box, ticked or not; a command that the
    // program marks (none today) would show only the tick.
    action->setCheckable(item->Checkable() || item->Checked());
    action->setChecked(item->Checked());
}

} // namespace

void Bind(QAction *action, MenuItem *item)
{
    action->setObjectName(item->Name());
    action->setProperty(ItemProperty, QVariant::fromValue(static_cast<QObject *>(item)));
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

MenuItem *ItemOf(const QAction *action)
{
    return qobject_cast<MenuItem *>(action->property(ItemProperty).value<QObject *>());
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
