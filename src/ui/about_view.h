#pragma once
// AboutView: draws frmAbout as a fixed, non-modal dialog and passes clicks on
// its buttons, address links and mail picture to the form, and its keys to the
// form's Form_KeyDown (Escape closes the box there). The links also open from
// the keyboard (AddressLink). A close request from the window manager unloads
// the form.
// The view deletes itself when the form unloads. Main thread only.

#include <QDialog>

class frmAbout;
class QLabel;

class AboutView : public QDialog
{
    Q_OBJECT
public:
    // `form` must outlive the view.
    explicit AboutView(frmAbout &form, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing is the form's decision (Escape reaches it as a key).
    void reject() override {}

private:
    void SyncWindow();

    frmAbout &m_form;
    QLabel *m_image3 = nullptr;
    bool m_closing = false;
};
