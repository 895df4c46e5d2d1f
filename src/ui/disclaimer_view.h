#pragma once
// DisclaimerView: draws the Disclaimer form as a fixed, non-modal dialog: an
// editable text box holding the disclaimer and an OK button. Every key goes to
// the form before the controls see it (Escape closes); Enter presses OK, the
// default button, even inside the text box. Edits live only in the view. The
// view deletes itself when the form unloads. Main thread only.

#include <QDialog>

class Disclaimer;
class QPushButton;
class QTextEdit;

class DisclaimerView : public QDialog
{
    Q_OBJECT
public:
    // `form` must outlive the view.
    explicit DisclaimerView(Disclaimer &form, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override {}

private:
    void SyncWindow();

    Disclaimer &m_form;
    QTextEdit *m_text = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_closing = false;
};
