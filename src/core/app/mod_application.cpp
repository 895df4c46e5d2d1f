#include "app/mod_application.h"

#include "app/form.h"
#include "app/run_error.h"
#include "services/message_boxes.h"

namespace modApplication {
namespace {

void ShowError(MessageBoxes &boxes, int number, const QString &description, const QString &caption)
{
    MessageBoxRequest box;
    box.Text =
        QStringLiteral("Error: ") + QString::number(number) + QStringLiteral(". ") + description;
    box.Caption = caption;
    box.Icon = MsgIcon::None;
    box.Buttons = MsgButtons::Ok;
    boxes.Show(box);
}

} // namespace

FormEvents &Events()
{
    static FormEvents events;
    return events;
}

void AnnounceLoaded(Form &form)
{
    Q_EMIT Events().formLoaded(&form);
}

std::vector<Form *> &Forms()
{
    static std::vector<Form *> forms;
    return forms;
}

void CloseForms(Form &form, MessageBoxes &boxes)
{
    try {
        // Unloading changes the list; work on a copy and look each up again.
        const std::vector<Form *> loaded = Forms();
        for (Form *other : loaded) {
            if (other == &form)
                continue;
            if (IsFormLoaded(other->Name(), boxes))
                other->UnloadForm();
        }
        form.UnloadForm();
    } catch (const RuntimeError &error) {
        ShowError(boxes, error.Number(), error.Description(), QStringLiteral("CloseForms"));
    } catch (const std::exception &error) {
        ShowError(boxes, 0, QString::fromLocal8Bit(error.what()), QStringLiteral("CloseForms"));
    }
}

bool IsFormLoaded(const QString &name, MessageBoxes &boxes)
{
    try {
        const QString wanted = name.toUpper();
        for (const Form *form : Forms()) {
            if (form->Name().toUpper() == wanted)
                return true;
        }
    } catch (const std::exception &error) {
        ShowError(boxes, 0, QString::fromLocal8Bit(error.what()), QStringLiteral("IsFormLoaded"));
    }
    return false;
}

} // namespace modApplication
