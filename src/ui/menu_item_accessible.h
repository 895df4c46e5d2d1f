#pragma once
// MenuItemAccessible: what a screen reader is told about an item of a menu
// that MenuBinder built.
//
// Qt's own menu item says the caption as drawn, key hint and all ("Pause\tAlt+P")
// and cannot tell an option from a command. Here the name is the item's spoken
// caption ("Pause"), the key that runs it is the action's key binding ("Alt+P"),
// and an option is a check box whose checked state follows the model's check
// mark (Qt 6.4's AT-SPI bridge has no check-menu-item role and no checkable
// state, so a check box is how an unticked option still reads as one).
//
// Qt asks an installed factory for every QAction of a menu before it makes
// its own item; Factory answers for the bound actions of pop-up menus and
// leaves separators, submenus and every other action to Qt. The interface
// holds the action and menu weakly and reports invalid once either is gone.
// Main thread only.

#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QMenu;

class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QAction *action, QMenu *menu);

    // For QAccessible::installFactory.
    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QString KeyText() const;

    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
};
