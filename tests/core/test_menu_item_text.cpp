// What a menu item tells a screen reader: its caption as spoken and the key
// that runs it, and which items are options with a check mark.

#include "app/controls.h"
#include "form_fixture.h"

#include <set>

namespace {

TEST(MenuItemText, SpokenCaptionDropsTheAccessKeyMarkAndTheKeyHint)
{
    struct TextCase
    {
        const char *caption;
        const char *shortcut;
        const char *spoken;
        const char *key;
    };
    const TextCase cases[] = {
        {"&New Playlist", "Ctrl+N", "New Playlist", "Ctrl+N"},
        {"Pa&use\tAlt+P", "", "Pause", "Alt+P"},
        {"&Resume\tAlt + R", "", "Resume", "Alt + R"},
        {"Seek Pre&vious\t-", "", "Seek Previous", "-"},
        {"E&xit\tAlt+F4", "", "Exit", "Alt+F4"},
        {"Rock && Roll", "", "Rock & Roll", ""},
        {"&&&Both", "", "&Both", ""},
        {"Trailing &", "", "Trailing", ""},
        {"Mute / Un-Mute Toggle", "", "Mute / Un-Mute Toggle", ""},
        {"", "", "", ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.caption);
        MenuItem item(QStringLiteral("Item"), QString::fromUtf8(c.caption));
        item.SetShortcut(QString::fromUtf8(c.shortcut));
        EXPECT_EQ(item.SpokenCaption(), QString::fromUtf8(c.spoken));
        EXPECT_EQ(item.KeyText(), QString::fromUtf8(c.key));
    }
}

class MenuOptions : public FormFixture
{
protected:
    void SetUp() override { Load(); }
};

TEST_F(MenuOptions, TheOptionsAreCheckableAndNoCommandIs)
{
    const std::set<QString> options = {
        QStringLiteral("mnuRandomPlay"),  QStringLiteral("LoopMenu"),
        QStringLiteral("mnuSendTray"),    QStringLiteral("AutoLoadMenu"),
        QStringLiteral("VertScrollMenu"), QStringLiteral("OntopMenu"),
    };
    int checkable = 0;
    for (const MenuItem *item : form->findChildren<MenuItem *>()) {
        SCOPED_TRACE(item->Name().toStdString());
        EXPECT_EQ(item->Checkable(), options.count(item->Name()) == 1);
        checkable += item->Checkable() ? 1 : 0;
    }
    EXPECT_EQ(checkable, static_cast<int>(options.size()));
}

} // namespace
