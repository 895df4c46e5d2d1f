#pragma once
// AddressLink: an address shown as a label that opens like a link, with the
// mouse (a left-button release) or from the keyboard (Tab to it, then Enter,
// the keypad's Enter or Space). It takes the keyboard focus and draws a focus
// frame while it has it.
//
// Screen readers meet it as a link named by its text, with the widget's
// accessible description as its purpose and a press action that opens it
// (AddressLink::Accessible, made by AddressLink::Factory for
// QAccessible::installFactory). Main thread only.

#include <QAccessibleWidget>
#include <QLabel>

class AddressLink : public QLabel
{
    Q_OBJECT
public:
    AddressLink(const QString &text, QWidget *parent = nullptr);

    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    class Accessible : public QAccessibleWidget
    {
    public:
        explicit Accessible(AddressLink *link);
        QString text(QAccessible::Text t) const override;
        QStringList actionNames() const override;
        void doAction(const QString &actionName) override;
    };

Q_SIGNALS:
    // The user asked to open the address.
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
