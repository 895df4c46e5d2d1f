#pragma once
// MessageBoxes: modal message boxes.
//
// show() returns when the user has answered. The real service runs a nested
// event loop meanwhile, so other events (timers, player notices) are handled
// inside the call, as the form expects of a modal box. Main thread only.

#include <QString>

enum class MsgIcon
{
    None,
    Information,
    Question,
    Warning,
    Error
};
enum class MsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};
enum class MsgResult
{
    Ok,
    Cancel,
    Yes,
    No
};

struct MessageBoxRequest
{
    QString Text;    // exact text; line breaks are "\r\n"
    QString Caption; // the box's title
    MsgIcon Icon = MsgIcon::None;
    MsgButtons Buttons = MsgButtons::Ok;
    int DefaultButton = 0;    // 0-based position among Buttons
    bool Foreground = false;  // brought to the foreground
    bool SystemModal = false; // kept above every window
};

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    virtual MsgResult Show(const MessageBoxRequest &request) = 0;
};
