#pragma once
// MessageBoxesQt: the message box service on QMessageBox.
//
// Boxes are application-modal over the parent widget (which may be hidden, as
// when the player sits in the tray) and run a nested event loop until the user
// answers. "Foreground" raises and activates the box; "system-modal" also keeps
// it above other programs' windows.

#include "services/message_boxes.h"

#include <QPointer>

class QWidget;

class MessageBoxesQt : public MessageBoxes
{
public:
    // The parent is not owned and may go away before this object.
    void SetParentWidget(QWidget *parent);
    MsgResult Show(const MessageBoxRequest &request) override;

private:
    QPointer<QWidget> m_parent;
};
