// The Qt message boxes and event pump, with real widgets and a real event loop.

#include "event_pump_qt.h"
#include "message_boxes_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(EventPumpQt, HandlesEventsWhileItWaits)
{
    EventPumpQt pump;
    bool early = false;
    bool during = false;
    QTimer::singleShot(0, [&] { early = true; });
    QTimer::singleShot(30, [&] { during = true; });

    QElapsedTimer clock;
    clock.start();
    pump.Wait(120);
    EXPECT_TRUE(early);
    EXPECT_TRUE(during);
    // It waits its time even when events arrive.
    EXPECT_GE(clock.elapsed(), 100);

    bool pending = false;
    QTimer::singleShot(0, [&] { pending = true; });
    pump.ProcessPending();
    EXPECT_TRUE(pending);
}

struct BoxCase
{
    MsgButtons buttons;
    int defaultButton;
    QMessageBox::StandardButton press;
    MsgResult expected;
    QMessageBox::StandardButton expectedDefault;
};

TEST(MessageBoxesQt, ShowsTheRequestedBoxAndReportsTheAnswer)
{
    const BoxCase cases[] = {
        {MsgButtons::Ok, 0, QMessageBox::Ok, MsgResult::Ok, QMessageBox::Ok},
        {MsgButtons::YesNo, 1, QMessageBox::Yes, MsgResult::Yes, QMessageBox::No},
        {MsgButtons::YesNo, 0, QMessageBox::No, MsgResult::No, QMessageBox::Yes},
        {MsgButtons::YesNoCancel, 0, QMessageBox::Cancel, MsgResult::Cancel, QMessageBox::Yes},
        {MsgButtons::OkCancel, 1, QMessageBox::Ok, MsgResult::Ok, QMessageBox::Cancel},
    };
    MessageBoxesQt boxes;
    for (const BoxCase &c : cases) {
        MessageBoxRequest request;
        request.Text = QStringLiteral("First line.\r\n\r\nSecond line.");
        request.Caption = QStringLiteral("Cantorix");
        request.Icon = MsgIcon::Question;
        request.Buttons = c.buttons;
        request.DefaultButton = c.defaultButton;
        request.Foreground = true;

        QString seenText;
        QString seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QAbstractButton *seenDefault = nullptr;
        QAbstractButton *expectedDefault = nullptr;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            seenDefault = box->defaultButton();
            expectedDefault = box->button(c.expectedDefault);
            box->button(c.press)->click();
        });
        EXPECT_EQ(boxes.Show(request), c.expected);
        EXPECT_EQ(seenText, QStringLiteral("First line.\n\nSecond line."));
        EXPECT_EQ(seenTitle, QStringLiteral("Cantorix"));
        EXPECT_EQ(seenIcon, QMessageBox::Question);
        EXPECT_NE(expectedDefault, nullptr);
        EXPECT_EQ(seenDefault, expectedDefault);
    }
}

} // namespace
