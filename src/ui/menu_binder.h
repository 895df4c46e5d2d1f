#pragma once
// MenuBinder: shows the form's menu items as QActions and QMenus.
//
// Caption, enabled, checked and visible state follow the model. A trigger
// calls the item's Click(); the model, not Qt, decides the check mark, so the
// action is re-synchronised from the model after every trigger. Each bound
// action carries its item (MenuBinder::ItemOf), from which screen readers get
// the item's spoken caption and key (see menu_item_accessible.h).

#include <QObject>

class MenuItem;
class QAction;
class QMenu;
class QWidget;

namespace MenuBinder {

// Builds a QMenu (owned by parent) for a menu item and its children, bound both
// ways. aboutToShow of the menu clicks the menu item itself, which is how the
// form learns that the menu opens.
QMenu *BuildMenu(MenuItem *menu, QWidget *parent);

// Binds one action to one item (used for every action BuildMenu makes).
void Bind(QAction *action, MenuItem *item);

// The item an action was bound to; nullptr for any other action.
MenuItem *ItemOf(const QAction *action);

} // namespace MenuBinder
