#include "menu_item_accessible.h"

#include "app/controls.h"
#include "menu_binder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

MenuItemAccessible::MenuItemAccessible(QAction *action, QMenu *menu)
    : m_action(action), m_menu(menu)
{}

QAccessibleInterface *MenuItemAccessible::Factory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    if (!action || action->isSeparator() || action->menu() || !MenuBinder::ItemOf(action))
        return nullptr;
    auto *menu = qobject_cast<QMenu *>(action->parent());
    return menu ? new MenuItemAccessible(action, menu) : nullptr;
}

bool MenuItemAccessible::isValid() const
{
    return m_action && m_menu;
}

QObject *MenuItemAccessible::object() const
{
    return m_action;
}

QWindow *MenuItemAccessible::window() const
{
    if (!m_menu)
        return nullptr;
    if (QWindow *own = m_menu->windowHandle())
        return own;
    const QWidget *native = m_menu->nativeParentWidget();
    return native ? native->windowHandle() : nullptr;
}

QAccessibleInterface *MenuItemAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_menu.data());
}

QAccessibleInterface *MenuItemAccessible::child(int /*index*/) const
{
    return nullptr;
}

int MenuItemAccessible::childCount() const
{
    return 0;
}

int MenuItemAccessible::indexOfChild(const QAccessibleInterface * /*child*/) const
{
    return -1;
}

QAccessibleInterface *MenuItemAccessible::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

QString MenuItemAccessible::KeyText() const
{
    const MenuItem *item = m_action ? MenuBinder::ItemOf(m_action) : nullptr;
    if (!item)
        return QString();
    QString key = item->KeyText();
    if (!key.isEmpty())
        return key;
    // No key of its own: the caption's access key, chosen with Alt.
    const QKeySequence mnemonic = QKeySequence::mnemonic(item->Caption());
    return mnemonic.toString(QKeySequence::NativeText);
}

QString MenuItemAccessible::text(QAccessible::Text t) const
{
    const MenuItem *item = m_action ? MenuBinder::ItemOf(m_action) : nullptr;
    if (!item)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return item->SpokenCaption();
    case QAccessible::Accelerator:
        return KeyText();
    default:
        return QString();
    }
}

void MenuItemAccessible::setText(QAccessible::Text /*t*/, const QString & /*text*/) {}

QRect MenuItemAccessible::rect() const
{
    if (!isValid() || !m_menu->isVisible())
        return QRect();
    const QRect place = m_menu->actionGeometry(m_action);
    return QRect(m_menu->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::Role MenuItemAccessible::role() const
{
    return m_action && m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invisible = true;
        return state;
    }
    if (!m_menu->isVisible() || !m_action->isVisible())
        state.invisible = true;
    if (!m_action->isEnabled())
        state.disabled = true;
    else
        state.focusable = true;
    if (m_menu->activeAction() == m_action)
        state.focused = true;
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    return state;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    // Listed while disabled too, so the key binding can still be read; the
    // action then does nothing.
    if (!m_action)
        return {};
    return {m_action->isCheckable() ? toggleAction() : pressAction()};
}

void MenuItemAccessible::doAction(const QString &actionName)
{
    if (!m_action || !m_action->isEnabled())
        return;
    if (actionName == pressAction() || actionName == toggleAction())
        m_action->trigger();
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString &actionName) const
{
    const QString key = KeyText();
    if (key.isEmpty() || !actionNames().contains(actionName))
        return {};
    return {key};
}
