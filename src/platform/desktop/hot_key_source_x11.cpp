#include "hot_key_source_x11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint16_t HotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr std::uint8_t BadAccess = 10;
constexpr std::uint32_t NumLockKeysym = 0xff7f;

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct Key
{
    std::uint32_t keysym = 0; // 0: no X key stands for the code
    QString name;
};

// Windows virtual-key code -> X keysym and the name the user knows the key by.
Key keyFor(int code)
{
    if (code >= 'A' && code <= 'Z')
        return {std::uint32_t(code - 'A' + 'a'), QString(QChar(code))};
    if (code >= '0' && code <= '9')
        return {std::uint32_t(code), QString(QChar(code))};
    if (code >= 96 && code <= 105)
        return {std::uint32_t(0xffb0 + code - 96), QStringLiteral("keypad %1").arg(code - 96)};
    if (code >= 112 && code <= 135)
        return {std::uint32_t(0xffbe + code - 112), QStringLiteral("F%1").arg(code - 111)};
    switch (code) {
    case 32:
        return {0x20, QStringLiteral("Space")};
    case 106:
        return {0xffaa, QStringLiteral("keypad *")};
    case 107:
        return {0xffab, QStringLiteral("keypad +")};
    case 109:
        return {0xffad, QStringLiteral("keypad -")};
    case 110:
        return {0xffae, QStringLiteral("keypad .")};
    case 111:
        return {0xffaf, QStringLiteral("keypad /")};
    default:
        return {};
    }
}

void writeLine(const QString &text)
{
    std::fprintf(stderr, "cantorix: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

HotKeySourceX11::HotKeySourceX11(const QString &displayName) : m_displayName(displayName) {}

HotKeySourceX11::~HotKeySourceX11()
{
    HotKeySourceX11::Stop();
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void HotKeySourceX11::SetListener(Listener *listener)
{
    m_listener = listener;
}

std::vector<int> HotKeySourceX11::Start(const std::vector<int> &virtualKeyCodes)
{
    if (!connectOnce())
        return {};
    releaseGrabs();
    dropQueuedEvents();
    m_presses.Clear();
    m_wanted.clear();
    for (const int code : virtualKeyCodes) {
        if (std::find(m_wanted.begin(), m_wanted.end(), code) != m_wanted.end())
            continue;
        if (keyFor(code).keysym == 0)
            reportOnce(code,
                       QStringLiteral("key code %1 has no X key; that hot key is off").arg(code));
        else
            m_wanted.push_back(code);
    }
    readKeyboardMap();
    std::vector<int> taken = grabWanted();
    if (xcb_connection_has_error(m_connection)) {
        switchOff(QStringLiteral("the connection to the X display was lost"));
        return {};
    }
    m_started = true;
    m_notifier->setEnabled(true);
    // Waiting for the replies above may have moved events from the socket into
    // xcb's queue, where the notifier cannot see them.
    QMetaObject::invokeMethod(
        m_notifier.get(), [this] { onReadable(); }, Qt::QueuedConnection);
    return taken;
}

void HotKeySourceX11::Stop()
{
    m_started = false;
    m_wanted.clear();
    m_presses.Clear();
    if (!m_connection || m_off)
        return;
    m_notifier->setEnabled(false);
    releaseGrabs();
    // Presses sent before the grabs went may still be on their way: one round
    // trip brings them in, and they are dropped.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    dropQueuedEvents();
}

bool HotKeySourceX11::connectOnce()
{
    if (m_off)
        return false;
    if (m_connection)
        return true;
    const QString wayland =
        QStringLiteral("Wayland lets no program take keys for the whole desktop");
    // In a Wayland session an X server is only a guest: keys grabbed there
    // arrive only while one of its own windows has the focus.
    const bool waylandSession =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariable("XDG_SESSION_TYPE")
                .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (waylandSession || QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        switchOff(wayland);
        return false;
    }
    QByteArray name = m_displayName.toLocal8Bit();
    if (name.isEmpty())
        name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        switchOff(QStringLiteral("there is no X display (DISPLAY is not set)"));
        return false;
    }
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(name.constData(), &screen);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!xcb_connection_has_error(connection)) {
        for (int i = 0; i < screen && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
    }
    if (xcb_connection_has_error(connection) || roots.rem <= 0) {
        xcb_disconnect(connection);
        switchOff(QStringLiteral("the X display \"%1\" cannot be opened")
                      .arg(QString::fromLocal8Bit(name)));
        return false;
    }
    m_connection = connection;
    m_root = roots.data->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                   QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { onReadable(); });
    return true;
}

void HotKeySourceX11::readKeyboardMap()
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const auto mapCookie =
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                 std::uint8_t(setup->max_keycode - setup->min_keycode + 1));
    const auto modifierCookie = xcb_get_modifier_mapping(m_connection);
    const XcbPtr<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(m_connection, mapCookie, nullptr));
    const XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(m_connection, modifierCookie, nullptr));

    m_minKeycode = setup->min_keycode;
    m_keysymsPerKeycode = 0;
    m_keysyms.clear();
    m_numLockMask = 0;
    if (map && map->keysyms_per_keycode > 0) {
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
        m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(map.get()));
        m_keysymsPerKeycode = map->keysyms_per_keycode;
    }
    if (!modifiers || m_keysymsPerKeycode == 0)
        return;
    // Num Lock's modifier bit differs between keyboard maps.
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode < m_minKeycode) // 0: an empty slot
                continue;
            const std::size_t first = std::size_t(keycode - m_minKeycode) * m_keysymsPerKeycode;
            for (std::size_t k = first; k < first + m_keysymsPerKeycode && k < m_keysyms.size();
                 ++k) {
                if (m_keysyms[k] == NumLockKeysym)
                    m_numLockMask = std::uint16_t(1U << modifier);
            }
        }
    }
}

std::vector<int> HotKeySourceX11::grabWanted()
{
    m_grabbed.clear();
    std::map<std::uint32_t, int> codeOfKeysym;
    for (const int code : m_wanted)
        codeOfKeysym.emplace(keyFor(code).keysym, code);

    // A keycode belongs to the first wanted keysym in its row, so a key that
    // gives "s" and, in a second layout, "x" stays S.
    std::map<int, std::vector<std::uint8_t>> keycodesOf;
    const std::size_t rows = m_keysymsPerKeycode ? m_keysyms.size() / m_keysymsPerKeycode : 0;
    for (std::size_t row = 0; row < rows && m_minKeycode + row <= 255; ++row) {
        for (std::size_t col = 0; col < m_keysymsPerKeycode; ++col) {
            const auto found = codeOfKeysym.find(m_keysyms[row * m_keysymsPerKeycode + col]);
            if (found != codeOfKeysym.end()) {
                keycodesOf[found->second].push_back(std::uint8_t(m_minKeycode + row));
                break;
            }
        }
    }

    std::vector<std::uint16_t> modifierSets{HotKeyModifiers, HotKeyModifiers | XCB_MOD_MASK_LOCK};
    if (m_numLockMask != 0 && (m_numLockMask & modifierSets.back()) == 0) {
        modifierSets.push_back(HotKeyModifiers | m_numLockMask);
        modifierSets.push_back(HotKeyModifiers | m_numLockMask | XCB_MOD_MASK_LOCK);
    }

    struct Attempt
    {
        int code;
        std::uint8_t keycode;
        std::uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    std::vector<Attempt> attempts;
    for (const int code : m_wanted) {
        for (const std::uint8_t keycode : keycodesOf[code]) {
            for (const std::uint16_t modifiers : modifierSets) {
                attempts.push_back(
                    {code, keycode, modifiers,
                     xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    // All requests go out first; only the first check waits for the server.
    std::map<int, std::uint8_t> errorOf;
    for (const Attempt &attempt : attempts) {
        const XcbPtr<xcb_generic_error_t> error(xcb_request_check(m_connection, attempt.cookie));
        if (error)
            errorOf.emplace(attempt.code, error->error_code);
    }

    std::vector<int> taken;
    for (const int code : m_wanted) {
        const QString key = QStringLiteral("Ctrl+Alt+") + keyFor(code).name;
        const auto failed = errorOf.find(code);
        if (keycodesOf[code].empty()) {
            reportOnce(code, QStringLiteral("no key of the keyboard map gives %1; that hot key "
                                            "is off")
                                 .arg(key));
        } else if (failed != errorOf.end()) {
            // Ungrabbing a combination we never got is harmless.
            for (const Attempt &attempt : attempts) {
                if (attempt.code == code)
                    xcb_ungrab_key(m_connection, attempt.keycode, m_root, attempt.modifiers);
            }
            reportOnce(
                code,
                failed->second == BadAccess
                    ? QStringLiteral("%1 is taken by another program; that hot key is off").arg(key)
                    : QStringLiteral("%1 cannot be taken (X error %2); that hot key is off")
                          .arg(key)
                          .arg(failed->second));
        } else {
            for (const std::uint8_t keycode : keycodesOf[code])
                m_grabbed.emplace(keycode, code);
            taken.push_back(code);
        }
    }
    xcb_flush(m_connection);
    return taken;
}

void HotKeySourceX11::releaseGrabs()
{
    for (const auto &[keycode, code] : m_grabbed)
        xcb_ungrab_key(m_connection, keycode, m_root, XCB_MOD_MASK_ANY);
    m_grabbed.clear();
    xcb_flush(m_connection);
}

void HotKeySourceX11::dropQueuedEvents()
{
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
    }
}

void HotKeySourceX11::onReadable()
{
    if (!m_started || m_off)
        return;
    for (;;) {
        bool mapChanged = false;
        while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            const auto type = event->response_type & ~0x80;
            if (type == XCB_KEY_PRESS) {
                const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
                const auto grabbed = m_grabbed.find(press->detail);
                if (press->event == m_root && (press->state & HotKeyModifiers) == HotKeyModifiers &&
                    grabbed != m_grabbed.end())
                    m_presses.Push(grabbed->second);
            } else if (type == XCB_MAPPING_NOTIFY) {
                const auto *notify =
                    reinterpret_cast<const xcb_mapping_notify_event_t *>(event.get());
                mapChanged = mapChanged || notify->request != XCB_MAPPING_POINTER;
            }
        }
        if (xcb_connection_has_error(m_connection)) {
            switchOff(QStringLiteral("the connection to the X display was lost"));
            return;
        }
        if (!mapChanged)
            break;
        // A burst of map changes (xmodmap sends one per line) costs one regrab;
        // its round trips may queue more events, hence the loop.
        releaseGrabs();
        readKeyboardMap();
        grabWanted();
    }
    m_presses.Deliver(m_listener);
}

void HotKeySourceX11::switchOff(const QString &reason)
{
    m_off = true;
    m_started = false;
    m_presses.Clear();
    m_grabbed.clear();
    if (m_notifier)
        m_notifier->setEnabled(false);
    writeLine(reason + QStringLiteral("; the global hot keys are off"));
}

void HotKeySourceX11::reportOnce(int code, const QString &text)
{
    if (m_reported.insert(code).second)
        writeLine(text);
}
