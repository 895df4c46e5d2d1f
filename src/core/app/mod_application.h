#pragma once
// modApplication: the program's loaded forms, and closing them together.

#include <QObject>
#include <QString>

#include <vector>

class Form;
class MessageBoxes;

namespace modApplication {

// Tells the views that a form other than the main one was loaded, so that a
// window is made for it. Main thread only.
class FormEvents : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void formLoaded(Form *form);
};

// The one notifier of the program.
FormEvents &Events();

// Emits formLoaded(form); forms call it when they have been loaded.
void AnnounceLoaded(Form &form);

// The loaded forms, in the order they were loaded. Main thread only.
std::vector<Form *> &Forms();

// Unloads every other loaded form, then `form` itself. An error is shown as
// "Error: <number>. <description>" with the caption "CloseForms" and ends it.
void CloseForms(Form &form, MessageBoxes &boxes);

// True when a loaded form has this name, compared without regard to case.
bool IsFormLoaded(const QString &name, MessageBoxes &boxes);

} // namespace modApplication
