#include "message_boxes_qt.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

std::vector<std::pair<QMessageBox::StandardButton, MsgResult>> ButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {{QMessageBox::Ok, MsgResult::Ok}};
    case MsgButtons::OkCancel:
        return {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgResult::Yes},
                {QMessageBox::No, MsgResult::No},
                {QMessageBox::Cancel, MsgResult::Cancel}};
    }
    return {{QMessageBox::Ok, MsgResult::Ok}};
}

} // namespace

void MessageBoxesQt::SetParentWidget(QWidget *parent)
{
    m_parent = parent;
}

MsgResult MessageBoxesQt::Show(const MessageBoxRequest &request)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(request.Caption);
    // The texts carry CR LF line ends; Qt lays out LF.
    QString text = request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(ToQtIcon(request.Icon));

    const auto buttons = ButtonsOf(request.Buttons);
    QMessageBox::StandardButtons standard;
    for (const auto &[button, result] : buttons)
        standard |= button;
    box.setStandardButtons(standard);
    const size_t defaultIndex = static_cast<size_t>(request.DefaultButton);
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex].first);

    box.setWindowModality(Qt::ApplicationModal);
    if (request.SystemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (request.Foreground || request.SystemModal) {
        box.show();
        box.raise();
        box.activateWindow();
    }

    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto &[button, result] : buttons) {
        if (button == clicked)
            return result;
    }
    // Closed without a button: the box's escape answer.
    if (request.Buttons == MsgButtons::YesNo)
        return MsgResult::No;
    return request.Buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}
