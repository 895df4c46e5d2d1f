#include "address_link.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

AddressLink::AddressLink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QAccessibleInterface *AddressLink::Factory(const QString &className, QObject *object)
{
    if (className != QLatin1String("AddressLink"))
        return nullptr;
    auto *link = qobject_cast<AddressLink *>(object);
    return link ? new Accessible(link) : nullptr;
}

void AddressLink::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        Q_EMIT activated();
        return;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void AddressLink::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void AddressLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Around the text, not the whole width the label was given.
    const QRect text =
        fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment()), this->text());
    frame.rect = text.adjusted(-2, 0, 2, 0) & rect();
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

AddressLink::Accessible::Accessible(AddressLink *link) : QAccessibleWidget(link, QAccessible::Link)
{}

QString AddressLink::Accessible::text(QAccessible::Text t) const
{
    const auto *link = static_cast<const AddressLink *>(widget());
    switch (t) {
    case QAccessible::Name:
        return link->accessibleName().isEmpty() ? link->text() : link->accessibleName();
    case QAccessible::Description:
        return link->accessibleDescription();
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList AddressLink::Accessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AddressLink::Accessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        Q_EMIT static_cast<AddressLink *>(widget())->activated();
    else
        QAccessibleWidget::doAction(actionName);
}
