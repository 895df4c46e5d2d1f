#pragma once
// FormViewFactory: makes the window of every form loaded after the main one
// (the About box, the disclaimer) as the form announces itself. The windows
// are children of `owner` (the main window), so they stay out of the taskbar
// and go with it; each deletes itself when its form unloads. Main thread only.

#include <QObject>

class Form;
class QWidget;

class FormViewFactory : public QObject
{
    Q_OBJECT
public:
    explicit FormViewFactory(QWidget *owner);

    // The window for `form`, shown as the form says; nullptr for a form that
    // has no window here. Owned by `owner`.
    QWidget *CreateView(Form *form);

private:
    QWidget *m_owner;
};
