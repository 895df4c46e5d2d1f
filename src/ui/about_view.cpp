#include "about_view.h"

#include "about_pictures.h"
#include "accessible_factories.h"
#include "address_link.h"
#include "app/frm_about.h"
#include "form_window.h"
#include "key_codes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {

// A label read by its text, as it shows it; `purpose` (may be empty) is its
// accessible description.
template <typename LabelType = QLabel>
LabelType *NewLabel(const Label &model, const QString &purpose, const QFont &font,
                    const QColor &color, const QRect &place, QWidget *parent)
{
    auto *label = new LabelType(model.Caption(), parent);
    label->setObjectName(model.Name());
    label->setAccessibleDescription(purpose);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setGeometry(place);
    return label;
}

QFont ComicFont(qreal points, bool bold = false, bool underline = false)
{
    QFont font(AboutPictures::ComicSans);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QPushButton *NewButton(const CommandButton &model, const QRect &place, QWidget *parent)
{
    // Named by its caption, which Qt reads without the access-key mark.
    auto *button = new QPushButton(model.Caption(), parent);
    button->setObjectName(model.Name());
    button->setGeometry(place);
    return button;
}

} // namespace

AboutView::AboutView(frmAbout &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setObjectName(m_form.Name());
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog: a title bar and nothing to minimise, maximise or close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(m_form.Width(), m_form.Height());
    const auto grey = static_cast<uint32_t>(m_form.BackColor());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     QColor(grey & 0xFF, (grey >> 8) & 0xFF, (grey >> 16) & 0xFF));
    setPalette(palette);
    setAutoFillBackground(true);

    AccessibleFactories::Install();

    // The pictures are drawn for the sharpest screen there is: a 2x screen
    // gets twice the pixels, not a 1x picture blown up.
    const qreal ratio = qApp->devicePixelRatio();
    // The logo and the banner are decoration: no name, so screen readers
    // pass over them.
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(AboutPictures::Logo(64, ratio));
    image1->setGeometry(24, 20, 64, 64);
    auto *image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(AboutPictures::Banner(QSize(300, 64), ratio));
    image2->setGeometry(110, 20, 300, 64);

    const QColor black(Qt::black);
    const QColor blue(0x00, 0x00, 0xFF);
    QLabel *label1 = NewLabel(*m_form.Label1, QStringLiteral("Version"), ComicFont(12),
                              QColor(0xFF, 0x00, 0x00), QRect(0, 100, width(), 32), this);
    label1->setAlignment(Qt::AlignCenter);
    QLabel *label11 =
        NewLabel(*m_form.Label11, QString(), ComicFont(9.75), black, QRect(40, 150, 60, 24), this);
    auto *label8 = NewLabel<AddressLink>(*m_form.Label8, QStringLiteral("Web site"),
                                         ComicFont(9.75, true, true), blue,
                                         QRect(100, 150, width() - 124, 24), this);
    QLabel *label12 =
        NewLabel(*m_form.Label12, QString(), ComicFont(9.75), black, QRect(40, 180, 60, 24), this);
    auto *label10 = NewLabel<AddressLink>(*m_form.Label10, QStringLiteral("Email address"),
                                          ComicFont(9.75, true, true), blue,
                                          QRect(100, 180, width() - 124, 24), this);
    // "Web:" and "Email:" label the links they stand before.
    label11->setBuddy(label8);
    label12->setBuddy(label10);
    // The command may show a modal box, inside which the program may end and
    // this view go: nothing of it is touched after the call.
    connect(label8, &AddressLink::activated, &m_form, [this] { m_form.Label8_Click(); });
    connect(label10, &AddressLink::activated, &m_form, [this] { m_form.Label10_Click(); });

    // The envelope does what the mail address does, for the mouse.
    m_image3 = new QLabel(this);
    m_image3->setObjectName(QStringLiteral("Image3"));
    m_image3->setAccessibleName(QStringLiteral("Send email"));
    m_image3->setPixmap(AboutPictures::Envelope(QSize(40, 28), ratio));
    m_image3->setGeometry(40, 220, 40, 28);
    m_image3->setCursor(Qt::PointingHandCursor);
    m_image3->installEventFilter(this);

    QPushButton *command1 =
        NewButton(m_form.Command1, QRect(width() - 144, height() - 52, 120, 32), this);
    QPushButton *command2 = NewButton(m_form.Command2, QRect(24, height() - 52, 120, 32), this);
    connect(command1, &QPushButton::clicked, this, [this] { m_form.Command1.Click(); });
    connect(command2, &QPushButton::clicked, this, [this] { m_form.Command2.Click(); });
    command1->setFocus();

    FormWindow::Bind(*this, m_form, m_closing, [this] { SyncWindow(); });
    SyncWindow();
}

void AboutView::SyncWindow()
{
    setWindowTitle(m_form.Caption());
    FormWindow::SyncVisibility(*this, m_form, m_closing);
}

bool AboutView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    // The command may show a modal box, inside which the program may end and
    // this view go: nothing of it is touched after the call.
    frmAbout &form = m_form;
    if (watched == m_image3)
        form.Image3_Click();
    return false;
}

void AboutView::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyCodes::VirtualKey(*event);
    if (code != 0) {
        const QPointer<AboutView> self(this);
        m_form.Form_KeyDown(code, KeyCodes::ShiftState(*event));
        // A key that closed the box goes no further.
        if (!self || m_closing)
            return;
    }
    QDialog::keyPressEvent(event);
}

void AboutView::closeEvent(QCloseEvent *event)
{
    // The window manager's close request unloads the form, which closes us.
    if (!m_closing && m_form.IsLoaded())
        m_form.UnloadForm();
    event->accept();
}
