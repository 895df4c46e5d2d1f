// The tray icon control: the records it hands to the notification area, the
// events it raises for the mouse on the icon, and its stored properties.

#include "desktop/csystray.h"
#include "fake_desktop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace NotifyIcon;

TEST(TrayIcon, ShowingFillsTheAddRecordAndHidingSendsABareDelete)
{
    FakeTrayBackend backend;
    cSysTray tray(&backend);
    tray.SetTrayTip(QStringLiteral("Cantorix  -  song.mp3"));
    EXPECT_TRUE(backend.Calls().empty()) << "a value set while not shown is only stored";

    tray.SetInTray(true);
    tray.SetInTray(true);
    ASSERT_EQ(backend.Calls().size(), 1u) << "the second show does nothing";
    const auto &add = backend.Calls().front();
    EXPECT_EQ(add.Message, NIM_ADD);
    EXPECT_EQ(add.Data.cbSize, 88u);
    EXPECT_EQ(add.Data.uID, 0u);
    EXPECT_EQ(add.Data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(add.Data.uCallbackMessage, 1125u);
    EXPECT_EQ(add.Data.hIcon, QStringLiteral("cSysTray"));
    EXPECT_EQ(add.Data.szTip.size(), 64);
    EXPECT_EQ(backend.ShownTip(), QStringLiteral("Cantorix  -  song.mp3"));
    EXPECT_TRUE(tray.IconAdded());

    backend.ClearCalls();
    tray.SetTrayTip(QStringLiteral("Cantorix"));
    tray.SetTrayIcon({TrayPicture::vbPicTypeIcon, QStringLiteral("Cantorix")});
    ASSERT_EQ(backend.Calls().size(), 2u);
    EXPECT_EQ(backend.Calls()[0].Message, NIM_MODIFY);
    EXPECT_EQ(backend.Calls()[0].Data.uFlags, NIF_TIP);
    EXPECT_EQ(backend.Calls()[1].Message, NIM_MODIFY);
    EXPECT_EQ(backend.Calls()[1].Data.uFlags, NIF_ICON);
    EXPECT_EQ(backend.Calls()[1].Data.hIcon, QStringLiteral("Cantorix"));
    EXPECT_TRUE(backend.Calls()[1].Data.szTip.isEmpty());

    backend.ClearCalls();
    tray.SetInTray(false);
    tray.SetInTray(false);
    ASSERT_EQ(backend.Calls().size(), 1u);
    const auto &del = backend.Calls().front();
    EXPECT_EQ(del.Message, NIM_DELETE);
    EXPECT_EQ(del.Data.uFlags, 0u);
    EXPECT_EQ(del.Data.uID, 0u);
    EXPECT_TRUE(del.Data.hIcon.isEmpty());
    EXPECT_TRUE(del.Data.szTip.isEmpty());
    EXPECT_FALSE(backend.IconShown());
    EXPECT_EQ(backend.CurrentListener(), nullptr) << "the previous procedure is back";
}

TEST(TrayIcon, TheTipFieldHoldsAtMostSixtyThreeCharactersThenANulAndBlanks)
{
    const QString sixtyThree(63, QLatin1Char('a'));
    const struct
    {
        QString tip;
        QString shown;
    } cases[] = {
        {QStringLiteral("Cantorix"), QStringLiteral("Cantorix")},
        {sixtyThree, sixtyThree},
        {sixtyThree + QStringLiteral("bc"), sixtyThree},
    };
    for (const auto &c : cases) {
        const QString field = cSysTray::TipField(c.tip);
        EXPECT_EQ(field.size(), 64);
        EXPECT_EQ(field.indexOf(QChar(u'\0')), c.shown.size());
        EXPECT_EQ(field.left(c.shown.size()), c.shown);
        EXPECT_EQ(field.mid(c.shown.size() + 1), QString(63 - c.shown.size(), QLatin1Char(' ')));

        FakeTrayBackend backend;
        cSysTray tray(&backend);
        tray.SetTrayTip(c.tip);
        tray.SetInTray(true);
        EXPECT_EQ(backend.ShownTip(), c.shown);
    }
}

TEST(TrayIcon, AnEmptyTipAddsNoTipAndAPictureThatIsNoIconIsIgnored)
{
    FakeTrayBackend backend;
    cSysTray tray(&backend);
    tray.SetTrayTip(QString());
    tray.SetTrayIcon({0, QStringLiteral("background")});
    tray.SetTrayIcon({});
    EXPECT_EQ(tray.TrayIcon(), cSysTray::DefaultIcon());

    tray.SetInTray(true);
    ASSERT_EQ(backend.Calls().size(), 1u);
    EXPECT_EQ(backend.Calls()[0].Data.uFlags, NIF_MESSAGE | NIF_ICON);
    tray.SetTrayIcon({0, QStringLiteral("background")});
    EXPECT_EQ(backend.Calls().size(), 1u) << "an ignored picture sends nothing";
}

TEST(TrayIcon, EachMouseCodeRaisesItsEventWithTheButtonAndTheIconId)
{
    FakeTrayBackend backend;
    cSysTray tray(&backend);
    QStringList events;
    QObject::connect(&tray, &cSysTray::MouseMove,
                     [&](int id) { events << QStringLiteral("move %1").arg(id); });
    QObject::connect(&tray, &cSysTray::MouseDown, [&](int button, int id) {
        events << QStringLiteral("down %1 %2").arg(button).arg(id);
    });
    QObject::connect(&tray, &cSysTray::MouseUp, [&](int button, int id) {
        events << QStringLiteral("up %1 %2").arg(button).arg(id);
    });
    QObject::connect(&tray, &cSysTray::MouseDblClick, [&](int button, int id) {
        events << QStringLiteral("dbl %1 %2").arg(button).arg(id);
    });
    tray.SetInTray(true);

    const struct
    {
        intptr_t code;
        const char *event; // nullptr: nothing
    } cases[] = {
        {512, "move 0"},   {513, "down 1 0"}, {514, "up 1 0"},  {515, "dbl 1 0"},
        {516, "down 2 0"}, {517, "up 2 0"},   {518, "dbl 2 0"}, {519, nullptr},
        {520, nullptr},    {521, nullptr},    {0, nullptr},
    };
    for (const auto &c : cases) {
        events.clear();
        backend.Mouse(c.code);
        if (c.event)
            EXPECT_EQ(events, QStringList{QString::fromLatin1(c.event)}) << c.code;
        else
            EXPECT_TRUE(events.isEmpty()) << c.code;
    }

    // Only the tray's callback message is an event; the id comes from wParam.
    events.clear();
    backend.CurrentListener()->TrayMessage(1124, 0, 513);
    backend.CurrentListener()->TrayMessage(1125, 7, 513);
    EXPECT_EQ(events, QStringList{QStringLiteral("down 1 7")});
}

// A listener that was there before the control hooked in.
class PreviousProcedure : public TrayBackend::Listener
{
public:
    void TrayMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        messages.push_back(message);
    }
    void TrayHostChanged(bool) override {}
    std::vector<uint32_t> messages;
};

TEST(TrayIcon, EveryMessageGoesOnToThePreviousProcedureWhichComesBackWhenTheControlGoes)
{
    FakeTrayBackend backend;
    PreviousProcedure previous;
    backend.SetListener(&previous);
    {
        cSysTray tray(&backend);
        tray.SetInTray(true);
        backend.Mouse(513);
        backend.CurrentListener()->TrayMessage(15, 0, 0);
        EXPECT_EQ(previous.messages, (std::vector<uint32_t>{1125, 15}));
        backend.ClearCalls();
    } // destroyed while shown
    ASSERT_EQ(backend.Calls().size(), 1u);
    EXPECT_EQ(backend.Calls()[0].Message, NIM_DELETE);
    EXPECT_FALSE(backend.IconShown());
    EXPECT_EQ(backend.CurrentListener(), &previous);
}

TEST(TrayIcon, StoredPropertiesAreReadByNameWithoutCaseAndAStoredShowAddsTheIcon)
{
    FakeTrayBackend backend;
    cSysTray tray(&backend);
    QSignalSpy notices(&tray, &cSysTray::PropertyChanged);
    tray.ReadProperties({{QStringLiteral("INTRAY"), true},
                         {QStringLiteral("TrayTip"), QStringLiteral("stored tip")}});
    EXPECT_TRUE(backend.IconShown());
    EXPECT_EQ(backend.ShownTip(), QStringLiteral("stored tip"));
    EXPECT_EQ(tray.TrayIcon(), cSysTray::DefaultIcon()) << "a missing picture takes the default";
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("InTray"));
    EXPECT_EQ(notices[1][0].toString(), QStringLiteral("TrayIcon"));
    EXPECT_EQ(notices[2][0].toString(), QStringLiteral("TrayTip"));

    const QVariantHash saved = tray.WriteProperties();
    EXPECT_EQ(saved.value(QStringLiteral("InTray")).toBool(), true);
    EXPECT_EQ(saved.value(QStringLiteral("TrayTip")).toString(), QStringLiteral("stored tip"));

    cSysTray fresh(&backend);
    EXPECT_FALSE(fresh.InTray());
    EXPECT_EQ(fresh.TrayTip(), cSysTray::DefaultTip());
    EXPECT_EQ(cSysTray::DefaultTip().size(), 23);
}

} // namespace
