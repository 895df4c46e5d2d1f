#pragma once
// FakeMessageBoxes: records every box the core shows and answers from a
// script of results; with the script used up it answers the default button.

#include "services/message_boxes.h"

#include <deque>
#include <functional>
#include <vector>

class FakeMessageBoxes : public MessageBoxes
{
public:
    MsgResult Show(const MessageBoxRequest &request) override;

    // Queues the answer for the next box.
    void Answer(MsgResult result) { m_script.push_back(result); }
    // Runs inside the next Show(), before it answers (to act while modal).
    void WhileShowing(std::function<void()> action) { m_whileShowing = std::move(action); }

    const std::vector<MessageBoxRequest> &Shown() const { return m_shown; }
    const MessageBoxRequest &Last() const { return m_shown.back(); }
    void Clear() { m_shown.clear(); }

private:
    std::vector<MessageBoxRequest> m_shown;
    std::deque<MsgResult> m_script;
    std::function<void()> m_whileShowing;
};
