// The X11 hot-key source against a private Xvfb: keys are typed with XTest
// from a connection of the test's own, which also plays the other program that
// holds a key and changes the keyboard map.

#include "hot_key_source_x11.h"
#include "scoped_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Safety limit only: every wait normally ends within milliseconds.
constexpr int SafetyMs = 10000;

const std::vector<int> AllHotKeys{112, 83, 32, 77, 88, 80, 107, 109, 82, 72};

constexpr xcb_keysym_t ControlL = 0xffe3;
constexpr xcb_keysym_t AltL = 0xffe9;
constexpr xcb_keysym_t CapsLock = 0xffe5;
constexpr xcb_keysym_t NumLock = 0xff7f;
constexpr xcb_keysym_t KpAdd = 0xffab;
constexpr xcb_keysym_t KpSubtract = 0xffad;
constexpr xcb_keysym_t Minus = 0x2d;
constexpr std::uint16_t CtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

struct Recorder : HotKeySource::Listener
{
    void HotKey(int virtualKeyCode) override { codes.push_back(virtualKeyCode); }
    std::vector<int> codes;
};

bool waitForCodes(const Recorder &recorder, std::size_t count)
{
    return QTest::qWaitFor([&] { return recorder.codes.size() >= count; }, SafetyMs);
}

// An Xvfb on a free display, gone with the object.
class XServer
{
public:
    XServer()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        QDeadlineTimer deadline(SafetyMs);
        while (!number.contains('\n') && !deadline.hasExpired() &&
               m_process.waitForReadyRead(int(deadline.remainingTime())))
            number += m_process.readAllStandardOutput();
        if (number.contains('\n'))
            m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(SafetyMs))
            m_process.kill();
        m_process.waitForFinished(SafetyMs);
    }
    const QString &name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

// A plain client of the display: types with XTest, grabs keys, edits the map.
class Keyboard
{
public:
    explicit Keyboard(const QString &display)
    {
        int screen = 0;
        m_connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Keyboard() { xcb_disconnect(m_connection); }
    bool connected() const { return m_root != 0; }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        xcb_keycode_t found = 0;
        forEachRow([&](xcb_keycode_t keycode, const xcb_keysym_t *row, int width) {
            for (int i = 0; i < width && found == 0; ++i) {
                if (row[i] == keysym)
                    found = keycode;
            }
        });
        return found;
    }

    // A keycode with no keysym at all, free for the test to use.
    xcb_keycode_t spareKeycode() const
    {
        xcb_keycode_t found = 0;
        forEachRow([&](xcb_keycode_t keycode, const xcb_keysym_t *row, int width) {
            bool empty = true;
            for (int i = 0; i < width; ++i)
                empty = empty && row[i] == 0;
            if (empty && found == 0)
                found = keycode;
        });
        return found;
    }

    // Presses the keys in order and releases them backwards; returns once the
    // server has sent out every resulting event.
    void typeKeycodes(const std::vector<xcb_keycode_t> &keys)
    {
        for (const xcb_keycode_t key : keys)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0,
                                0, 0);
        sync();
    }
    void type(const std::vector<xcb_keysym_t> &keysyms)
    {
        std::vector<xcb_keycode_t> keys;
        keys.reserve(keysyms.size());
        for (const xcb_keysym_t keysym : keysyms)
            keys.push_back(keycode(keysym));
        typeKeycodes(keys);
    }

    bool grab(xcb_keycode_t keycode, std::uint16_t modifiers)
    {
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection,
                              xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }

    // Whether some other client holds the combination (probing leaves it free).
    bool heldElsewhere(xcb_keycode_t keycode, std::uint16_t modifiers)
    {
        if (!grab(keycode, modifiers))
            return true;
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
        sync();
        return false;
    }

    // Gives the keycode one keysym on every level, as xmodmap's
    // "keycode N = K K K K K K" does.
    void remap(xcb_keycode_t keycode, xcb_keysym_t keysym)
    {
        const std::vector<xcb_keysym_t> row(6, keysym);
        xcb_change_keyboard_mapping(m_connection, 1, keycode, 6, row.data());
        sync();
    }

private:
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    template <typename F> void forEachRow(F &&visit) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_connection,
                xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                         std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
                nullptr),
            &std::free);
        if (!map)
            return;
        const int width = map->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int rows = xcb_get_keyboard_mapping_keysyms_length(map.get()) / width;
        for (int row = 0; row < rows; ++row)
            visit(xcb_keycode_t(setup->min_keycode + row), keysyms + std::ptrdiff_t(row) * width,
                  width);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

class HotKeySourceX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
        keyboard = std::make_unique<Keyboard>(server.name());
        ASSERT_TRUE(keyboard->connected());
    }

    xcb_keycode_t key(xcb_keysym_t keysym) const { return keyboard->keycode(keysym); }
    void typeCtrlAlt(xcb_keysym_t keysym) { keyboard->type({ControlL, AltL, keysym}); }

    XServer server;
    std::unique_ptr<Keyboard> keyboard;
};

TEST_F(HotKeySourceX11Test, CtrlAltKeysArriveWhateverTheLocksAndNothingElseDoes)
{
    HotKeySourceX11 source(server.name());
    Recorder recorder;
    source.SetListener(&recorder);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(source.Start(AllHotKeys), AllHotKeys);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Keys that must not arrive go first: anything they caused would come
    // before the first code that must.
    typeCtrlAlt('q');
    keyboard->type({ControlL, 's'});
    keyboard->type({AltL, 's'});
    keyboard->type({ControlL, AltL, Minus});
    typeCtrlAlt('s');
    typeCtrlAlt('h');
    keyboard->type({CapsLock});
    typeCtrlAlt('x');
    keyboard->type({NumLock});
    typeCtrlAlt('p');
    keyboard->type({CapsLock});
    typeCtrlAlt(' ');

    ASSERT_TRUE(waitForCodes(recorder, 5));
    EXPECT_EQ(recorder.codes, (std::vector<int>{83, 72, 88, 80, 32}));
}

TEST_F(HotKeySourceX11Test, KeyHeldByAnotherProgramIsLeftOutAndReportedOnce)
{
    const xcb_keycode_t m = key('m');
    ASSERT_TRUE(keyboard->grab(m, CtrlAlt));

    HotKeySourceX11 source(server.name());
    Recorder recorder;
    source.SetListener(&recorder);
    ::testing::internal::CaptureStderr();
    const std::vector<int> taken = source.Start(AllHotKeys);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    std::vector<int> allButM = AllHotKeys;
    std::erase(allButM, 77);
    EXPECT_EQ(taken, allButM);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("Ctrl+Alt+M"), std::string::npos) << errors;
    // None of M's lock combinations stays with the source (its releases may
    // reach the server after this client's first try).
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return keyboard->grab(m, CtrlAlt | XCB_MOD_MASK_LOCK); }, SafetyMs));

    typeCtrlAlt('m');
    typeCtrlAlt('s');
    ASSERT_TRUE(waitForCodes(recorder, 1));
    EXPECT_EQ(recorder.codes, std::vector<int>{83});
}

TEST_F(HotKeySourceX11Test, KeypadKeysFollowTheKeyboardMap)
{
    HotKeySourceX11 source(server.name());
    Recorder recorder;
    source.SetListener(&recorder);
    ASSERT_EQ(source.Start(AllHotKeys), AllHotKeys);

    // The map change comes while the source runs, as an xmodmap would; the
    // spare keycode gives keypad + only after the change.
    const xcb_keycode_t spare = keyboard->spareKeycode();
    ASSERT_NE(spare, 0);
    keyboard->remap(86, KpAdd);
    keyboard->remap(82, KpSubtract);
    keyboard->remap(spare, KpAdd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->heldElsewhere(spare, CtrlAlt); }, SafetyMs));

    keyboard->type({ControlL, AltL, Minus});
    keyboard->typeKeycodes({key(ControlL), key(AltL), 86});
    keyboard->typeKeycodes({key(ControlL), key(AltL), 82});
    keyboard->typeKeycodes({key(ControlL), key(AltL), spare});
    ASSERT_TRUE(waitForCodes(recorder, 3));
    EXPECT_EQ(recorder.codes, (std::vector<int>{107, 109, 107}));
}

TEST_F(HotKeySourceX11Test, StopReleasesTheKeysAndDropsPressesNotYetReported)
{
    HotKeySourceX11 first(server.name());
    HotKeySourceX11 second(server.name());
    Recorder firstCodes;
    Recorder secondCodes;
    first.SetListener(&firstCodes);
    second.SetListener(&secondCodes);

    ASSERT_EQ(first.Start(AllHotKeys), AllHotKeys);
    typeCtrlAlt('h'); // already sent to the first source, not yet read
    first.Stop();

    EXPECT_EQ(second.Start(AllHotKeys), AllHotKeys);
    typeCtrlAlt('s');
    ASSERT_TRUE(waitForCodes(secondCodes, 1));
    EXPECT_EQ(secondCodes.codes, std::vector<int>{83});
    second.Stop();

    EXPECT_EQ(first.Start(AllHotKeys), AllHotKeys);
    typeCtrlAlt('x');
    ASSERT_TRUE(waitForCodes(firstCodes, 1));
    EXPECT_EQ(firstCodes.codes, std::vector<int>{88});
    EXPECT_EQ(secondCodes.codes, std::vector<int>{83});
}

TEST_F(HotKeySourceX11Test, OnePressAtATimeAndNoneAfterTheListenerStops)
{
    struct Listener : HotKeySource::Listener
    {
        void HotKey(int virtualKeyCode) override { call(virtualKeyCode); }
        std::function<void(int)> call;
    };
    HotKeySourceX11 source(server.name());
    Listener listener;
    std::vector<int> codes;
    int depth = 0;
    int deepest = 0;
    listener.call = [&](int code) {
        deepest = std::max(deepest, ++depth);
        codes.push_back(code);
        if (code == 83) {
            // Two more presses, read while the listener runs its own event
            // loop, as a modal box would.
            typeCtrlAlt('h');
            typeCtrlAlt('x');
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        } else if (code == 72) {
            source.Stop();
        }
        --depth;
    };
    source.SetListener(&listener);
    ASSERT_EQ(source.Start(AllHotKeys), AllHotKeys);

    typeCtrlAlt('s');
    ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() >= 2; }, SafetyMs));
    EXPECT_EQ(codes, (std::vector<int>{83, 72}));
    EXPECT_EQ(deepest, 1);
}

TEST(HotKeySourceX11Off, WithoutAnXDisplayNothingIsTakenAndOneLineSaysWhy)
{
    struct Case
    {
        const char *displayName;
        const char *display;
        const char *waylandDisplay;
        const char *reason;
    };
    const Case cases[] = {
        {"", nullptr, nullptr, "DISPLAY is not set"},
        {"", nullptr, "wayland-0", "Wayland"},
        {":987", nullptr, nullptr, "\":987\""},
        {"no display here", ":0", nullptr, "\"no display here\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        Recorder recorder;
        ::testing::internal::CaptureStderr();
        {
            HotKeySourceX11 source(QString::fromLatin1(c.displayName));
            source.SetListener(&recorder);
            EXPECT_TRUE(source.Start(AllHotKeys).empty());
            EXPECT_TRUE(source.Start(AllHotKeys).empty());
            source.Stop();
        }
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("hot keys are off"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_TRUE(recorder.codes.empty());
    }
}

} // namespace
