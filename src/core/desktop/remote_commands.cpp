// Commands from remotes (the desktop's media controls, global hot keys): the
// menu handlers run as they are, only the boxes they would put up are
// answered for the user, who was not the one asking.

#include "app/frm_main.h"

namespace {

// The answer a box gets when no box service exists (as MsgBox gives it).
MsgResult Unasked(const MessageBoxRequest &request)
{
    return request.Buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

// Stands in for the form's boxes while it lives. With answerQuestion, it
// answers the first box only, a Yes/No question with Yes (any other box goes
// on to the real service), and puts the real service back at that first box,
// so nothing later is answered for the user. Without, every box is answered
// as if no service existed.
class BoxStandIn : public MessageBoxes
{
public:
    BoxStandIn(MessageBoxes *&slot, bool answerQuestion)
        : m_slot(slot), m_real(slot), m_answerQuestion(answerQuestion)
    {
        m_slot = this;
    }
    ~BoxStandIn() override
    {
        if (m_slot == this)
            m_slot = m_real;
    }
    BoxStandIn(const BoxStandIn &) = delete;
    BoxStandIn &operator=(const BoxStandIn &) = delete;

    MsgResult Show(const MessageBoxRequest &request) override
    {
        if (!m_answerQuestion)
            return Unasked(request);
        m_slot = m_real;
        if (request.Buttons == MsgButtons::YesNo)
            return MsgResult::Yes;
        return m_real ? m_real->Show(request) : Unasked(request);
    }

private:
    MessageBoxes *&m_slot;
    MessageBoxes *m_real;
    bool m_answerQuestion;
};

} // namespace

void frmMain::PlayEntryAlone(int Index)
{
    if (PlayMenu->Caption() != QLatin1String("&Play") || Index < 0 || Index >= List2->ListCount())
        return;
    List1->ClearSelection();
    List1->SetSelected(Index, true);
    List1_Click();
    // With exactly one entry selected, the first box Play can put up is its
    // question "the selected file only or the entire list?".
    BoxStandIn answer(m_services.Boxes, true);
    PlayMenu_Click();
}

void frmMain::ClickWithoutBoxes(MenuItem *Item)
{
    BoxStandIn unshown(m_services.Boxes, false);
    Item->Click();
}
