// The options in the settings store: what a first start shows, how every
// option comes back after exit and start, and the stored texts that do not
// convert.

#include "desktop/window_hook.h"
#include "form_fixture.h"

namespace {

const QString kAudio = QStringLiteral("Audio Playlist");
const QString kTitle = QStringLiteral("Cantorix");

using Settings = FormFixture;

TEST_F(Settings, FirstStartWithAnEmptyStoreUsesTheDefaults)
{
    // Not Load(): it forgets the boxes, and a first start must show none.
    form->Form_Load(QString());
    EXPECT_FALSE(form->OntopMenu->Checked());
    EXPECT_FALSE(form->TopMost());
    EXPECT_FALSE(form->LoopMenu->Checked());
    EXPECT_FALSE(form->VertScrollMenu->Checked());
    EXPECT_TRUE(form->AutoLoadMenu->Checked());
    EXPECT_FALSE(form->mnuRandomPlay->Checked());
    EXPECT_TRUE(form->mnuSendTray->Checked());
    EXPECT_EQ(form->BackColor(), static_cast<int32_t>(0x8000000F));
    EXPECT_EQ(form->List1->ListCount(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    // Start-up writes nothing.
    EXPECT_TRUE(settings.Writes().isEmpty());
}

TEST_F(Settings, EveryOptionComesBackAfterExitAndStart)
{
    Load();
    for (MenuItem *item : {form->OntopMenu, form->LoopMenu, form->VertScrollMenu,
                           form->AutoLoadMenu, form->mnuRandomPlay, form->mnuSendTray})
        item->Click();
    settings.ClearWrites();
    ASSERT_TRUE(form->UnloadForm());

    // Written in this order, under these names.
    EXPECT_EQ(settings.Writes(), (QStringList{QStringLiteral("Audio Playlist/Always OnTop"),
                                              QStringLiteral("Audio Playlist/Loop"),
                                              QStringLiteral("Audio Playlist/Horizontal Scroll"),
                                              QStringLiteral("Cantorix/Auto-Load List"),
                                              QStringLiteral("Cantorix/Randomize"),
                                              QStringLiteral("Cantorix/Min Tray")}));
    EXPECT_EQ(settings.Get(kAudio, QStringLiteral("Always OnTop")), QStringLiteral("True"));
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Auto-Load List")), QStringLiteral("False"));

    Restart();
    EXPECT_TRUE(form->OntopMenu->Checked());
    EXPECT_TRUE(form->TopMost());
    EXPECT_TRUE(form->LoopMenu->Checked());
    EXPECT_TRUE(form->VertScrollMenu->Checked());
    EXPECT_FALSE(form->AutoLoadMenu->Checked());
    EXPECT_TRUE(form->mnuRandomPlay->Checked());
    EXPECT_FALSE(form->mnuSendTray->Checked());

    // And back again.
    for (MenuItem *item : {form->OntopMenu, form->LoopMenu, form->VertScrollMenu,
                           form->AutoLoadMenu, form->mnuRandomPlay, form->mnuSendTray})
        item->Click();
    Restart();
    EXPECT_FALSE(form->OntopMenu->Checked());
    EXPECT_FALSE(form->LoopMenu->Checked());
    EXPECT_FALSE(form->VertScrollMenu->Checked());
    EXPECT_TRUE(form->AutoLoadMenu->Checked());
    EXPECT_FALSE(form->mnuRandomPlay->Checked());
    EXPECT_TRUE(form->mnuSendTray->Checked());
}

struct ConversionCase
{
    const char *stored;
    bool commandOption; // the value of an "Audio Playlist" option
    bool checkOption;   // the value of a "Cantorix" check option
};

TEST_F(Settings, StoredTextsConvertOrFallBackAsEachOptionSays)
{
    const ConversionCase cases[] = {
        {"True", true, true},    {"tRUE", true, true},   {"False", false, false},
        {"FALSE", false, false}, {"0", false, false},    {"-1", true, true},
        {" 2.5 ", true, true},   {"maybe", true, false}, {"", true, false},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromLatin1(c.stored);
        for (const char *key : {"Always OnTop", "Loop", "Horizontal Scroll"})
            settings.Set(kAudio, QString::fromLatin1(key), stored);
        for (const char *key : {"Auto-Load List", "Randomize", "Min Tray"})
            settings.Set(kTitle, QString::fromLatin1(key), stored);
        form = std::make_unique<frmMain>(Services());
        Load();
        EXPECT_EQ(form->OntopMenu->Checked(), c.commandOption);
        EXPECT_EQ(form->LoopMenu->Checked(), c.commandOption);
        EXPECT_EQ(form->VertScrollMenu->Checked(), c.commandOption);
        // A text that does not convert leaves these unchecked, as designed.
        EXPECT_EQ(form->AutoLoadMenu->Checked(), c.checkOption);
        EXPECT_EQ(form->mnuRandomPlay->Checked(), c.checkOption);
        EXPECT_EQ(form->mnuSendTray->Checked(), c.checkOption);
    }
}

TEST_F(Settings, BackgroundColourIsTakenOnlyWhenItIsANumber)
{
    settings.Set(kTitle, QStringLiteral("Background Color"), QStringLiteral("16711680"));
    Load();
    EXPECT_EQ(form->BackColor(), 16711680);

    for (const QString &stored : {QStringLiteral("blue"), QStringLiteral("255\0junk")}) {
        SCOPED_TRACE(stored.toStdString());
        settings.Set(kTitle, QStringLiteral("Background Color"), stored);
        Restart();
        EXPECT_EQ(form->BackColor(), static_cast<int32_t>(0x8000000F));
    }
}

TEST_F(Settings, TheMinimiseOptionIsWrittenAtOnceAndReadAtEveryMinimise)
{
    Load();
    QStringList minimised;
    QObject::connect(form->MinTrayMenu, &MenuItem::clicked, form.get(),
                     [&] { minimised << QStringLiteral("tray"); });
    const auto minimise = [this] {
        Subclassbas2::WindowMessage message;
        message.Message = Subclassbas2::WindowMessage::SysCommand;
        message.Command = Subclassbas2::SC_MINIMIZE;
        return Subclassbas2::MainWndProc(*form, message);
    };

    EXPECT_TRUE(minimise());
    EXPECT_EQ(minimised.size(), 1);

    form->mnuSendTray->Click();
    EXPECT_EQ(settings.Get(kTitle, QStringLiteral("Min Tray")), QStringLiteral("False"));
    EXPECT_FALSE(minimise());
    EXPECT_EQ(minimised.size(), 1);

    // A stored text that does not convert counts as true here.
    settings.Set(kTitle, QStringLiteral("Min Tray"), QStringLiteral("perhaps"));
    EXPECT_TRUE(minimise());
    EXPECT_EQ(minimised.size(), 2);

    // Other window commands take their usual course.
    Subclassbas2::WindowMessage maximise;
    maximise.Message = Subclassbas2::WindowMessage::SysCommand;
    maximise.Command = 0xF030;
    EXPECT_FALSE(Subclassbas2::MainWndProc(*form, maximise));
}

} // namespace
