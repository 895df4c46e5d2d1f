#include "disclaimer_view.h"

#include "app/disclaimer.h"
#include "form_window.h"
#include "key_codes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

DisclaimerView::DisclaimerView(Disclaimer &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setObjectName(m_form.Name());
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed single border and a title, without a control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(m_form.Width(), m_form.Height());

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAccessibleName(QStringLiteral("Disclaimer"));
    m_text->setAcceptRichText(false);
    m_text->setFont(QFont(QStringLiteral("Comic Sans MS"), 9));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString text = Disclaimer::Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text's own last line break would leave an empty line at the end.
    text.chop(1);
    m_text->setPlainText(text);
    QTextCursor all(m_text->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    m_text->document()->setModified(false);
    m_text->moveCursor(QTextCursor::Start);

    m_ok = new QPushButton(m_form.Command1.Caption(), this);
    m_ok->setObjectName(m_form.Command1.Name());
    m_ok->setFont(QFont(QStringLiteral("Arial"), 9));
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(90);
    connect(m_ok, &QPushButton::clicked, this, [this] { m_form.Command1.Click(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);

    // The window sees every key before its controls.
    for (QWidget *control : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_text),
                             static_cast<QWidget *>(m_ok)})
        control->installEventFilter(this);

    FormWindow::Bind(*this, m_form, m_closing, [this] { SyncWindow(); });
    SyncWindow();
}

void DisclaimerView::SyncWindow()
{
    setWindowTitle(m_form.Caption());
    FormWindow::SyncVisibility(*this, m_form, m_closing);
}

bool DisclaimerView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Only the first delivery: a key the control ignores is offered again to
    // the window.
    QWidget *focus = QApplication::focusWidget();
    if (watched != (focus && focus->window() == this ? focus : this))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        m_ok->click();
        return true;
    }
    const int code = KeyCodes::VirtualKey(*key);
    if (code == 0)
        return false;
    const QPointer<DisclaimerView> self(this);
    m_form.Form_KeyDown(code, KeyCodes::ShiftState(*key));
    // A key that closed the window goes no further.
    return !self || m_closing;
}

void DisclaimerView::closeEvent(QCloseEvent *event)
{
    // The window manager's close request unloads the form, which closes us.
    if (!m_closing && m_form.IsLoaded())
        m_form.UnloadForm();
    event->accept();
}
