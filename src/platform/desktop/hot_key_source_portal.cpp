#include "hot_key_source_portal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QRandomGenerator>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString RequestRoot = QStringLiteral("/org/freedesktop/portal/desktop/request/");
const QString SessionRoot = QStringLiteral("/org/freedesktop/portal/desktop/session/");
// KDE names the program's set of shortcuts after it: the same token every
// run keeps the user's keys and never competes with an earlier run's.
const QString SessionToken = QStringLiteral("cantorix");
// Starting the portal on demand takes a second or two; nothing waits for it.
constexpr int CheckTimeoutMs = 5000;

// One element of a(sa{sv}): a shortcut's id and its properties.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

struct Key
{
    QString keysym; // XKB's name; empty: the portal has no name for the code
    QString idName; // the shortcut id's part: stable, readable, no blanks
    QString name;   // as the user knows the key
};

// Windows virtual-key code -> the key's names.
Key keyFor(int code)
{
    if (code >= 'A' && code <= 'Z') {
        const QString letter(QChar{code});
        return {letter.toLower(), letter, letter};
    }
    if (code >= '0' && code <= '9') {
        const QString digit(QChar{code});
        return {digit, digit, digit};
    }
    if (code >= 96 && code <= 105) {
        const QString keypad = QStringLiteral("KP_%1").arg(code - 96);
        return {keypad, keypad, QStringLiteral("keypad %1").arg(code - 96)};
    }
    if (code >= 112 && code <= 135) {
        const QString function = QStringLiteral("F%1").arg(code - 111);
        return {function, function, function};
    }
    switch (code) {
    case 32:
        return {QStringLiteral("space"), QStringLiteral("Space"), QStringLiteral("Space")};
    case 106:
        return {QStringLiteral("KP_Multiply"), QStringLiteral("KP_Multiply"),
                QStringLiteral("keypad *")};
    case 107:
        return {QStringLiteral("KP_Add"), QStringLiteral("KP_Add"), QStringLiteral("keypad +")};
    case 109:
        return {QStringLiteral("KP_Subtract"), QStringLiteral("KP_Subtract"),
                QStringLiteral("keypad -")};
    case 110:
        return {QStringLiteral("KP_Decimal"), QStringLiteral("KP_Decimal"),
                QStringLiteral("keypad .")};
    case 111:
        return {QStringLiteral("KP_Divide"), QStringLiteral("KP_Divide"),
                QStringLiteral("keypad /")};
    default:
        return {};
    }
}

QString idFor(int code)
{
    return QStringLiteral("cantorix-") + keyFor(code).idName;
}

QString chordFor(int code)
{
    return QStringLiteral("Ctrl+Alt+") + keyFor(code).name;
}

PortalShortcuts shortcutsFor(const std::vector<int> &codes)
{
    PortalShortcuts shortcuts;
    for (const int code : codes) {
        shortcuts.append(
            {idFor(code),
             {{QStringLiteral("description"), QStringLiteral("Cantorix: ") + chordFor(code)},
              {QStringLiteral("preferred_trigger"),
               QStringLiteral("CTRL+ALT+") + keyFor(code).keysym}}});
    }
    return shortcuts;
}

// The portal's handle of the session is a string for historical reasons;
// an object path is taken too.
QString pathOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

void writeLine(const QString &text)
{
    std::fprintf(stderr, "cantorix: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

HotKeySourcePortal::HotKeySourcePortal(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

HotKeySourcePortal::~HotKeySourcePortal()
{
    HotKeySourcePortal::Stop();
}

void HotKeySourcePortal::SetListener(Listener *listener)
{
    m_listener = listener;
}

std::vector<int> HotKeySourcePortal::Start(const std::vector<int> &virtualKeyCodes)
{
    Stop();
    if (m_off)
        return {};
    for (const int code : virtualKeyCodes) {
        if (std::find(m_wanted.begin(), m_wanted.end(), code) != m_wanted.end())
            continue;
        if (keyFor(code).keysym.isEmpty())
            reportOnce(QStringLiteral("code %1").arg(code),
                       QStringLiteral("key code %1 has no name the desktop portal knows; that hot "
                                      "key is off")
                           .arg(code));
        else
            m_wanted.push_back(code);
    }
    if (!m_bus.isConnected()) {
        switchOff(QStringLiteral("there is no D-Bus session bus"));
        return {};
    }
    if (m_wanted.empty())
        return {};
    if (!m_subscribed) {
        m_bus.connect(Service, DesktopPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(onActivated(QDBusMessage)));
        m_bus.connect(Service, DesktopPath, ShortcutsInterface, QStringLiteral("ShortcutsChanged"),
                      this, SLOT(onShortcutsChanged(QDBusMessage)));
        m_subscribed = true;
    }
    if (m_portalChecked)
        createSession();
    else
        checkPortal();
    return m_wanted;
}

void HotKeySourcePortal::Stop()
{
    if (m_step == Step::Binding || m_step == Step::Running)
        closeSession(m_sessionPath);
    // A session still being made is closed when its Response comes.
    m_step = Step::Idle;
    ++m_generation;
    m_sessionPath.clear();
    m_wanted.clear();
    m_triggers.clear();
    m_presses.Clear();
}

void HotKeySourcePortal::checkPortal()
{
    m_step = Step::Checking;
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    const unsigned generation = m_generation;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, CheckTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    switchOff(QStringLiteral("no desktop portal offers global shortcuts (%1)")
                                  .arg(reply.error().message()));
                    return;
                }
                m_portalChecked = true;
                if (generation == m_generation)
                    createSession();
            });
}

void HotKeySourcePortal::createSession()
{
    m_step = Step::Creating;
    // An earlier Start's session, still being made, has the same path: it is
    // closed first, when its Response comes (createWhenFree).
    if (creating(false))
        return;
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    m_sessionPath = SessionRoot + sender + QLatin1Char('/') + SessionToken;
    const QString token = newHandleToken();
    sendRequest(
        QStringLiteral("CreateSession"),
        {QVariantMap{{QStringLiteral("handle_token"), token},
                     {QStringLiteral("session_handle_token"), SessionToken},
                     {QStringLiteral("shortcuts"), QVariant::fromValue(shortcutsFor(m_wanted))}}},
        token, RequestKind::Create);
}

void HotKeySourcePortal::bindShortcuts()
{
    m_step = Step::Binding;
    const QString token = newHandleToken();
    sendRequest(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(m_sessionPath)),
                 QVariant::fromValue(shortcutsFor(m_wanted)), QString(),
                 QVariantMap{{QStringLiteral("handle_token"), token}}},
                token, RequestKind::Bind);
}

void HotKeySourcePortal::sendRequest(const QString &method, const QVariantList &arguments,
                                     const QString &token, RequestKind kind)
{
    // The Response may come before the call's reply: the subscription to the
    // path the portal will use goes first.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected = RequestRoot + sender + QLatin1Char('/') + token;
    expectResponse(expected, {kind, m_generation});

    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, DesktopPath, ShortcutsInterface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const unsigned generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected, method, generation](QDBusPendingCallWatcher *pending) {
                pending->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *pending;
                if (reply.isError()) {
                    forgetResponse(expected);
                    if (generation != m_generation)
                        createWhenFree();
                    else
                        giveUp(QStringLiteral("the desktop portal refused the global shortcuts "
                                              "(%1: %2)")
                                   .arg(method, reply.error().message()));
                    return;
                }
                // Portals older than the predictable paths answer elsewhere.
                const QString handle = reply.value().path();
                const auto found = m_requests.find(expected);
                if (handle != expected && found != m_requests.end()) {
                    const Request request = found->second;
                    forgetResponse(expected);
                    expectResponse(handle, request);
                }
            });
}

void HotKeySourcePortal::expectResponse(const QString &requestPath, Request request)
{
    if (m_requests.insert_or_assign(requestPath, request).second)
        m_bus.connect(Service, requestPath, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
}

void HotKeySourcePortal::forgetResponse(const QString &requestPath)
{
    if (m_requests.erase(requestPath) > 0)
        m_bus.disconnect(Service, requestPath, RequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
}

bool HotKeySourcePortal::creating(bool current) const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const auto &entry) {
        return entry.second.kind == RequestKind::Create &&
               (entry.second.generation == m_generation) == current;
    });
}

void HotKeySourcePortal::createWhenFree()
{
    if (m_step == Step::Creating && !creating(true) && !creating(false))
        createSession();
}

void HotKeySourcePortal::onResponse(const QDBusMessage &signal)
{
    const auto found = m_requests.find(signal.path());
    const QVariantList arguments = signal.arguments();
    if (found == m_requests.end() || arguments.size() < 2)
        return;
    const Request request = found->second;
    forgetResponse(signal.path());
    const uint response = arguments.at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));

    if (request.generation != m_generation) {
        // Stopped while the session was being made: it goes at once.
        if (request.kind == RequestKind::Create && response == 0)
            closeSession(pathOf(results.value(QStringLiteral("session_handle"))));
        createWhenFree();
        return;
    }
    if (response != 0) {
        giveUp(QStringLiteral("the desktop portal refused the global shortcuts (response %1 to "
                              "%2)")
                   .arg(response)
                   .arg(request.kind == RequestKind::Create ? QStringLiteral("CreateSession")
                                                            : QStringLiteral("BindShortcuts")));
        return;
    }
    if (request.kind == RequestKind::Create) {
        const QString session = pathOf(results.value(QStringLiteral("session_handle")));
        if (!session.isEmpty())
            m_sessionPath = session;
        // KDE 5.27 binds the shortcuts of CreateSession's options and lists
        // them here; its BindShortcuts would open System Settings.
        if (!results.contains(QStringLiteral("shortcuts"))) {
            bindShortcuts();
            return;
        }
    }
    m_step = Step::Running;
    takeBoundList(results.value(QStringLiteral("shortcuts")));
}

void HotKeySourcePortal::takeBoundList(const QVariant &shortcuts)
{
    std::map<QString, QString> bound;
    for (const PortalShortcut &shortcut : qdbus_cast<PortalShortcuts>(shortcuts))
        bound.emplace(shortcut.id,
                      shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    for (const int code : m_wanted) {
        const QString id = idFor(code);
        const auto found = bound.find(id);
        if (found == bound.end()) {
            reportOnce(id + QStringLiteral(" left out"),
                       QStringLiteral("the desktop portal did not take %1; that hot key is off")
                           .arg(chordFor(code)));
            m_triggers.erase(id);
            continue;
        }
        const auto known = m_triggers.find(id);
        if (known != m_triggers.end() && known->second != found->second) {
            reportOnce(id + QStringLiteral(" moved to ") + found->second,
                       found->second.isEmpty()
                           ? QStringLiteral("the desktop took the keys of %1 away; that hot key "
                                            "is off")
                                 .arg(chordFor(code))
                           : QStringLiteral("the desktop moved %1 to %2")
                                 .arg(chordFor(code), found->second));
        }
        m_triggers[id] = found->second;
    }
}

void HotKeySourcePortal::onShortcutsChanged(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    if (m_step != Step::Running || arguments.size() < 2 || pathOf(arguments.at(0)) != m_sessionPath)
        return;
    takeBoundList(arguments.at(1));
}

void HotKeySourcePortal::onActivated(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    // Not while a session is being made: its path is that of the last
    // session, whose late presses must not count.
    if (m_step != Step::Running || arguments.size() < 2 || pathOf(arguments.at(0)) != m_sessionPath)
        return;
    const QString id = arguments.at(1).toString();
    const auto code = std::find_if(m_wanted.begin(), m_wanted.end(),
                                   [&id](int wanted) { return idFor(wanted) == id; });
    if (code == m_wanted.end())
        return;
    m_presses.Push(*code);
    m_presses.Deliver(m_listener);
}

void HotKeySourcePortal::closeSession(const QString &sessionPath)
{
    if (sessionPath.isEmpty())
        return;
    // Nothing waits for the reply: a session already gone is as good.
    m_bus.send(QDBusMessage::createMethodCall(Service, sessionPath, SessionInterface,
                                              QStringLiteral("Close")));
}

void HotKeySourcePortal::giveUp(const QString &reason)
{
    if (m_step == Step::Binding || m_step == Step::Running)
        closeSession(m_sessionPath);
    m_step = Step::Idle;
    m_sessionPath.clear();
    m_presses.Clear();
    reportOnce(reason, reason + QStringLiteral("; the global hot keys are off"));
}

void HotKeySourcePortal::switchOff(const QString &reason)
{
    m_off = true;
    m_step = Step::Idle;
    m_sessionPath.clear();
    m_presses.Clear();
    reportOnce(QStringLiteral("off"), reason + QStringLiteral("; the global hot keys are off"));
}

void HotKeySourcePortal::reportOnce(const QString &key, const QString &text)
{
    if (m_reported.insert(key).second)
        writeLine(text);
}

QString HotKeySourcePortal::newHandleToken()
{
    // Unique and hard to guess, so no other client can answer in our name.
    return QStringLiteral("cantorix_%1_%2")
        .arg(m_generation)
        .arg(QRandomGenerator::global()->generate());
}
