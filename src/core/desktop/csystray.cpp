// The tray icon control and the window procedure it hooks while its icon is
// shown.

#include "desktop/csystray.h"

namespace mSysTray {

void TrayWndProc::Install(TrayBackend &backend, cSysTray *instance)
{
    PrevTrayWndProc = backend.CurrentListener();
    backend.SetListener(this);
    m_userData = instance;
}

void TrayWndProc::Remove(TrayBackend &backend)
{
    backend.SetListener(PrevTrayWndProc);
    PrevTrayWndProc = nullptr;
    m_userData = nullptr;
}

void TrayWndProc::TrayMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The previous procedure is read before the event: a handler may take
    // the icon away, which puts it back as the backend's listener.
    TrayBackend::Listener *previous = PrevTrayWndProc;
    if (message == TRAY_CALLBACK && m_userData)
        m_userData->TrayCallback(lParam, wParam);
    if (previous && previous != this)
        previous->TrayMessage(message, wParam, lParam);
}

void TrayWndProc::TrayHostChanged(bool available)
{
    TrayBackend::Listener *previous = PrevTrayWndProc;
    if (m_userData)
        m_userData->HostChanged(available);
    if (previous && previous != this)
        previous->TrayHostChanged(available);
}

} // namespace mSysTray

namespace {
mSysTray::TrayWndProc &WindowProcedure()
{
    static mSysTray::TrayWndProc procedure;
    return procedure;
}

const QString kInTray = QStringLiteral("intray");
const QString kTrayIcon = QStringLiteral("trayicon");
const QString kTrayTip = QStringLiteral("traytip");

// The bag's value under a name compared without regard to case.
QVariant BagValue(const QVariantHash &bag, const QString &name)
{
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}
} // namespace

cSysTray::cSysTray(TrayBackend *backend, QObject *parent) : QObject(parent), m_backend(backend)
{
    InitProperties();
}

cSysTray::~cSysTray()
{
    if (m_inTray)
        SetInTray(false);
}

QString cSysTray::DefaultTip()
{
    return QStringLiteral("cSysTray: tray control.");
}

TrayPicture cSysTray::DefaultIcon()
{
    return {TrayPicture::vbPicTypeIcon, QStringLiteral("cSysTray")};
}

void cSysTray::InitProperties()
{
    m_inTray = false;
    m_trayTip = DefaultTip();
    m_trayIcon = DefaultIcon();
}

void cSysTray::ReadProperties(const QVariantHash &bag)
{
    const QVariant inTray = BagValue(bag, kInTray);
    SetInTray(inTray.isValid() ? inTray.toBool() : false);
    const QVariant icon = BagValue(bag, kTrayIcon);
    SetTrayIcon(icon.isValid() ? icon.value<TrayPicture>() : DefaultIcon());
    const QVariant tip = BagValue(bag, kTrayTip);
    SetTrayTip(tip.isValid() ? tip.toString() : DefaultTip());
}

QVariantHash cSysTray::WriteProperties() const
{
    return {{QStringLiteral("InTray"), m_inTray},
            {QStringLiteral("TrayIcon"), QVariant::fromValue(m_trayIcon)},
            {QStringLiteral("TrayTip"), m_trayTip}};
}

void cSysTray::SetInTray(bool Show)
{
    if (Show == m_inTray)
        return;
    if (Show) {
        if (m_backend)
            WindowProcedure().Install(*m_backend, this);
        AddToTray();
        m_iconAdded = true;
    } else if (m_iconAdded) {
        RemoveFromTray();
        if (m_backend)
            WindowProcedure().Remove(*m_backend);
        m_iconAdded = false;
    }
    m_inTray = Show;
    Q_EMIT PropertyChanged(QStringLiteral("InTray"));
}

void cSysTray::SetTrayIcon(const TrayPicture &Icon)
{
    if (Icon.IsNothing() || Icon.Type != TrayPicture::vbPicTypeIcon)
        return;
    if (m_iconAdded && m_backend) {
        NotifyIconData data = Record();
        data.uFlags = NotifyIcon::NIF_ICON;
        data.hIcon = Icon.Name;
        m_backend->Shell_NotifyIcon(NotifyIcon::NIM_MODIFY, data);
    }
    m_trayIcon = Icon;
    Q_EMIT PropertyChanged(QStringLiteral("TrayIcon"));
}

void cSysTray::SetTrayTip(const QString &Tip)
{
    if (m_iconAdded && m_backend) {
        NotifyIconData data = Record();
        data.uFlags = NotifyIcon::NIF_TIP;
        data.szTip = TipField(Tip);
        m_backend->Shell_NotifyIcon(NotifyIcon::NIM_MODIFY, data);
    }
    m_trayTip = Tip;
    Q_EMIT PropertyChanged(QStringLiteral("TrayTip"));
}

QString cSysTray::TipField(const QString &tip)
{
    QString field = tip.left(NotifyIcon::TipFieldLength - 1);
    field += QChar(u'\0');
    return field.leftJustified(NotifyIcon::TipFieldLength, QLatin1Char(' '));
}

NotifyIconData cSysTray::Record() const
{
    NotifyIconData data;
    data.cbSize = NotifyIcon::RecordSize;
    data.uID = m_iconId;
    return data;
}

void cSysTray::AddToTray()
{
    if (!m_backend)
        return;
    NotifyIconData data = Record();
    if (!m_trayIcon.IsNothing()) {
        data.hIcon = m_trayIcon.Name;
        data.uFlags |= NotifyIcon::NIF_ICON;
    }
    if (!m_trayTip.isEmpty()) {
        data.szTip = TipField(m_trayTip);
        data.uFlags |= NotifyIcon::NIF_TIP;
    }
    data.uCallbackMessage = mSysTray::TRAY_CALLBACK;
    data.uFlags |= NotifyIcon::NIF_MESSAGE;
    m_backend->Shell_NotifyIcon(NotifyIcon::NIM_ADD, data);
}

void cSysTray::RemoveFromTray()
{
    if (!m_backend)
        return;
    NotifyIconData data = Record();
    data.uFlags = 0;
    m_backend->Shell_NotifyIcon(NotifyIcon::NIM_DELETE, data);
}

void cSysTray::TrayCallback(intptr_t lParam, uintptr_t wParam)
{
    const int id = static_cast<int>(wParam);
    switch (lParam) {
    case 512:
        Q_EMIT MouseMove(id);
        break;
    case 513:
        Q_EMIT MouseDown(1, id);
        break;
    case 514:
        Q_EMIT MouseUp(1, id);
        break;
    case 515:
        Q_EMIT MouseDblClick(1, id);
        break;
    case 516:
        Q_EMIT MouseDown(2, id);
        break;
    case 517:
        Q_EMIT MouseUp(2, id);
        break;
    case 518:
        Q_EMIT MouseDblClick(2, id);
        break;
    default:
        break;
    }
}

void cSysTray::HostChanged(bool available)
{
    if (!available && m_iconAdded)
        Q_EMIT TrayHostLost();
}
