#include "fake_message_boxes.h"

namespace {

MsgResult DefaultAnswer(const MessageBoxRequest &request)
{
    switch (request.Buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return request.DefaultButton == 0 ? MsgResult::Ok : MsgResult::Cancel;
    case MsgButtons::YesNo:
        return request.DefaultButton == 0 ? MsgResult::Yes : MsgResult::No;
    case MsgButtons::YesNoCancel:
        return request.DefaultButton == 0   ? MsgResult::Yes
               : request.DefaultButton == 1 ? MsgResult::No
                                            : MsgResult::Cancel;
    }
    return MsgResult::Ok;
}

} // namespace

MsgResult FakeMessageBoxes::Show(const MessageBoxRequest &request)
{
    m_shown.push_back(request);
    if (m_whileShowing) {
        auto action = std::move(m_whileShowing);
        m_whileShowing = nullptr;
        action();
    }
    if (m_script.empty())
        return DefaultAnswer(request);
    const MsgResult result = m_script.front();
    m_script.pop_front();
    return result;
}
