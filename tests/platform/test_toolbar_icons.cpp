// The toolbar's pictures on light and dark themes: drawn in the toolbar's text
// colour (the disabled one for disabled buttons) on the theme's own pane
// colour, holding the 3:1 contrast asked of graphics, and following a theme
// change while the window is up.

#include "main_window_view_fixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// A dark theme as KDE's Breeze Dark sets it.
QPalette DarkPalette()
{
    QPalette dark;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(0x31, 0x36, 0x3b));
        dark.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        dark.setColor(group, QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        dark.setColor(group, QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
        dark.setColor(group, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        dark.setColor(group, QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    }
    dark.setColor(QPalette::Disabled, QPalette::Window, QColor(0x2f, 0x34, 0x38));
    dark.setColor(QPalette::Disabled, QPalette::Button, QColor(0x2f, 0x34, 0x38));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x75));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x72, 0x75, 0x79));
    return dark;
}

class ToolbarIconsTest : public MainWindowViewFixture
{
protected:
    ToolbarIconsTest() { view->show(); }
    ~ToolbarIconsTest() override { QApplication::setPalette(original); }

    // Every button's picture as the pane shows it: the ink closest to the
    // expected one and that ink's contrast with the pane behind the button.
    struct Seen
    {
        QString Button;
        bool Enabled;
        int InkDistance; // 0: the expected ink is drawn exactly somewhere
        double Contrast; // of the expected ink with the pane's colour
    };
    std::vector<Seen> Look() const
    {
        auto *toolbar = view->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        const QImage shot = toolbar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette palette = QApplication::palette("QToolButton");
        std::vector<Seen> seen;
        for (QAction *action : toolbar->actions()) {
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
            if (action->isSeparator() || button == nullptr)
                continue;
            const QRect area = button->geometry();
            const QRgb pane = shot.pixel(area.topLeft() + QPoint(1, 1));
            const QPalette::ColorGroup group =
                button->isEnabled() ? QPalette::Active : QPalette::Disabled;
            const QRgb ink = palette.color(group, QPalette::ButtonText).rgb();
            int nearest = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    nearest = std::min(nearest, Distance(shot.pixel(x, y), ink));
            seen.push_back(
                {action->objectName(), button->isEnabled(), nearest, Contrast(ink, pane)});
        }
        return seen;
    }

    const QPalette original = QApplication::palette();
};

TEST_F(ToolbarIconsTest, PicturesAreDrawnInTheThemesInkAndFollowAThemeChange)
{
    const QPalette light = QApplication::style()->standardPalette();
    // One window through light, dark and light again: a theme change while
    // it is up redraws the pictures and the pane in the new theme.
    const std::vector<std::pair<const char *, QPalette>> themes = {
        {"light", light}, {"dark", DarkPalette()}, {"light again", light}};
    for (const auto &[name, palette] : themes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        QApplication::processEvents();
        int enabled = 0;
        for (const Seen &button : Look()) {
            SCOPED_TRACE(button.Button.toStdString());
            EXPECT_LE(button.InkDistance, 8);
            if (button.Enabled) {
                ++enabled;
                EXPECT_GE(button.Contrast, 3.0);
            }
        }
        EXPECT_GT(enabled, 0);
    }
}

TEST_F(ToolbarIconsTest, ADisabledWindowsPicturesAreDrawnInTheDisabledInk)
{
    for (const QPalette &palette : {QApplication::style()->standardPalette(), DarkPalette()}) {
        QApplication::setPalette(palette);
        // The form disables its window while it waits on something modal.
        form->SetEnabled(false);
        QApplication::processEvents();
        const std::vector<Seen> seen = Look();
        ASSERT_FALSE(seen.empty());
        for (const Seen &button : seen) {
            SCOPED_TRACE(button.Button.toStdString());
            EXPECT_FALSE(button.Enabled);
            EXPECT_LE(button.InkDistance, 8);
        }
        form->SetEnabled(true);
    }
}

} // namespace
