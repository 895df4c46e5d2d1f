// The start-up sequence's visible results, the command-line playlist, and the
// closing frame with its question and CloseForms.

#include "app/mod_application.h"
#include "app/run_error.h"
#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QSignalSpy>

namespace {

using StartUp = FormFixture;

TEST_F(StartUp, LeavesTheWindowShownWithItsDesignedState)
{
    Load();
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Cantorix"));
    EXPECT_TRUE(form->IsSaved);
    EXPECT_FALSE(form->IsPlaying);
    // Designed 333 x 239 pixels: only the height is below the minimum.
    EXPECT_EQ(form->Width(), 333);
    EXPECT_EQ(form->Height(), 250);
    EXPECT_EQ(form->Slider1->Min(), 0);
    EXPECT_EQ(form->Slider1->Max(), 100);
    EXPECT_TRUE(form->Label2->Caption().isEmpty());
    EXPECT_EQ(form->List1->HorizontalExtent(), 20);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 500);

    for (MenuItem *item : {form->PrevMenu, form->PrevPop, form->PrevTray, form->NextMenu,
                           form->NextPop, form->NextTray})
        EXPECT_FALSE(item->Enabled()) << item->Name().toStdString();
    // The command states of an empty list.
    EXPECT_TRUE(form->AddMenu->Enabled());
    EXPECT_FALSE(form->PlayMenu->Enabled());
    EXPECT_FALSE(form->RemoveMenu->Enabled());
    EXPECT_FALSE(form->mnuRemoveDeadFiles->Enabled());

    // Every picture key of the image list reaches the button of that key.
    for (const Toolbar::Button &button : form->Toolbar1->Buttons()) {
        if (button.IsSeparator)
            EXPECT_TRUE(button.Image.isEmpty());
        else
            EXPECT_EQ(button.Image, button.Key);
    }
    EXPECT_EQ(form->Toolbar1->Width(), 333);
}

TEST_F(StartUp, RewritesNineCaptionsWithTheirKeyHints)
{
    Load();
    const std::pair<MenuItem *, const char *> cases[] = {
        {form->PauseMenu, "Pa&use\tAlt+P"},
        {form->PrevMenu, "Seek Pre&vious\t-"},
        {form->NextMenu, "Seek &Next\t+"},
        {form->MailMenu, "&Mail Quillmont\tShift+M"},
        {form->DisclaimerMenu, "&Disclaimer\tShift+D"},
        {form->AboutMenu, "&About\tShift+A"},
        {form->HotKeyMenu, "Global Hot&key Information\tShift+K"},
        {form->VisitMenu, "Quillmont &Online\tShift+V"},
        {form->ExitMenu, "E&xit\tAlt+F4"},
    };
    for (const auto &[item, caption] : cases)
        EXPECT_EQ(item->Caption(), QString::fromUtf8(caption)) << item->Name().toStdString();
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(form->PlayTray->Caption(), QStringLiteral("Play"));
}

TEST_F(StartUp, LoadsThePlaylistNamedOnTheCommandLine)
{
    const QString list = WritePlaylist(QStringLiteral("my list.ply"),
                                       "/m/One.mp3\r\nC:\\Music\\Two.wav\r\n\r\n/m/Three.mid\r\n");
    const QStringList expected{QStringLiteral("One.mp3"), QStringLiteral("Two.wav"),
                               QStringLiteral("Three.mid")};
    const QString cases[] = {
        list,
        QLatin1Char('"') + list + QLatin1Char('"'),
        QStringLiteral("  \"") + list + QStringLiteral("\"  "),
    };
    for (const QString &commandLine : cases) {
        SCOPED_TRACE(commandLine.toStdString());
        settings = FakeSettingsStore(); // no last list from the round before
        form = std::make_unique<frmMain>(Services());
        form->Form_Load(commandLine);
        EXPECT_EQ(DisplayNames(), expected);
        EXPECT_EQ(Paths().at(1), QStringLiteral("C:\\Music\\Two.wav"));
        EXPECT_TRUE(form->IsSaved);
        EXPECT_TRUE(boxes.Shown().empty());
    }
    // The commands follow the list that came in: Play can start it.
    EXPECT_TRUE(form->PlayMenu->Enabled());
}

TEST_F(StartUp, IgnoresACommandLineThatNamesNoFile)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("\""),
        dir.filePath(QStringLiteral("missing.ply")),
        dir.path(), // a folder
        QStringLiteral("/dev/null"),
        QStringLiteral("--some-option"),
    };
    for (const QString &commandLine : cases) {
        SCOPED_TRACE(commandLine.toStdString());
        form = std::make_unique<frmMain>(Services());
        form->Form_Load(commandLine);
        EXPECT_TRUE(form->IsLoaded());
        EXPECT_EQ(form->List1->ListCount(), 0);
        EXPECT_EQ(form->List2->ListCount(), 0);
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST_F(StartUp, ABadPlaylistLoadsWhatItCan)
{
    QByteArray bytes;
    bytes += "/m/ok.mp3\r\n";
    bytes += QByteArray("\x00\x01\x02\xff\xfe binary\r\n", 14);
    bytes += "/m/caf\xe9.mp3\r\n";              // Windows-1252
    bytes += QByteArray(1 << 20, 'x') + "\r\n"; // a line of a megabyte: no path
    bytes += "/m/\xc3\xa9t\xc3\xa9.mp3";        // UTF-8, no final line end
    Load(WritePlaylist(QStringLiteral("bad.ply"), bytes));

    ASSERT_EQ(form->List2->ListCount(), 4);
    EXPECT_EQ(form->List1->List(0), QStringLiteral("ok.mp3"));
    EXPECT_EQ(form->List2->List(1).size(), 12);
    EXPECT_EQ(form->List1->List(2), QString::fromUtf8("caf\u00e9.mp3"));
    EXPECT_EQ(form->List1->List(3), QString::fromUtf8("\u00e9t\u00e9.mp3"));
}

// Another window of the program, such as the About box.
class OtherForm : public Form
{
public:
    explicit OtherForm(const QString &name, QStringList &log, bool fail = false)
        : Form(name), m_log(log), m_fail(fail)
    {
        MarkLoaded();
    }
    bool UnloadForm() override
    {
        if (m_fail)
            throw RuntimeError(91, QStringLiteral("Object variable not set"));
        m_log << Name();
        return Form::UnloadForm();
    }

private:
    QStringList &m_log;
    bool m_fail;
};

class Closing : public FormFixture
{
protected:
    void SetUp() override
    {
        Load();
        QObject::connect(form.get(), &Form::unloaded, form.get(), [this] { log << form->Name(); });
    }
    QStringList log;
};

TEST_F(Closing, UnloadsTheOtherWindowsFirstThenTheMainWindow)
{
    OtherForm about(QStringLiteral("frmAbout"), log);
    OtherForm disclaimer(QStringLiteral("Disclaimer"), log);
    EXPECT_TRUE(modApplication::IsFormLoaded(QStringLiteral("FRMABOUT"), boxes));

    EXPECT_TRUE(form->UnloadForm());

    EXPECT_EQ(log, (QStringList{QStringLiteral("frmAbout"), QStringLiteral("Disclaimer"),
                                QStringLiteral("frmMain")}));
    EXPECT_TRUE(modApplication::Forms().empty());
    EXPECT_FALSE(modApplication::IsFormLoaded(QStringLiteral("frmMain"), boxes));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Closing, AsksBeforeEndingARunAndStaysOnNo)
{
    form->IsPlaying = true;
    boxes.Answer(MsgResult::No);
    EXPECT_FALSE(form->UnloadForm());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const MessageBoxRequest &box = boxes.Last();
    EXPECT_EQ(box.Text, QStringLiteral("List is currently being played.  Quit anyway?"));
    EXPECT_EQ(box.Caption, QStringLiteral("Cantorix"));
    EXPECT_EQ(box.Icon, MsgIcon::Question);
    EXPECT_EQ(box.Buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.DefaultButton, 1);
    EXPECT_TRUE(box.Foreground);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->IsPlaying);
    EXPECT_TRUE(log.isEmpty());

    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(form->UnloadForm());
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(log, QStringList{QStringLiteral("frmMain")});
}

TEST_F(Closing, CancelAtTheSaveQuestionTakesDropsAgainAndEndsTheRunTheClosingStopped)
{
    const QString first = QStringLiteral("/m/first.mp3");
    const QString late = MakeFile(QStringLiteral("late.mp3"));
    const struct
    {
        const char *when;
        bool betweenItems; // closed in the pause before the second item
    } cases[] = {{"while an item plays", false}, {"between two items", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        // The old form goes first: its end lets go of the services.
        form.reset();
        settings = FakeSettingsStore(); // no last list from the round before
        form = NewForm();
        Load();
        Fill({first, QStringLiteral("/m/second.mp3")});
        form->IsSaved = false;
        form->PlayMenu->Click();
        ASSERT_TRUE(form->IsPlaying);
        const qsizetype started = player.Started().size();
        boxes.Clear();

        bool closed = true;
        if (c.betweenItems) {
            boxes.Answer(MsgResult::Cancel);
            pump.Inject([&] { closed = form->UnloadForm(); });
            player.FinishCurrent();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "no run question between items";
        } else {
            boxes.Answer(MsgResult::Yes); // quit anyway
            boxes.Answer(MsgResult::Cancel);
            closed = form->UnloadForm();
            ASSERT_EQ(boxes.Shown().size(), 2u);
            EXPECT_EQ(boxes.Shown().front().Text,
                      QStringLiteral("List is currently being played.  Quit anyway?"));
        }
        EXPECT_FALSE(closed);
        EXPECT_EQ(boxes.Last().Text, QStringLiteral("Do you wish to save your current playlist "
                                                    "configuration before exiting?"));
        EXPECT_TRUE(form->IsLoaded());
        EXPECT_TRUE(Subclassbas2::IsHooked());
        EXPECT_TRUE(form->AcceptDrops());

        // Ended as Stop ends a run; the next item never starts.
        EXPECT_FALSE(form->IsPlaying);
        EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
        EXPECT_EQ(form->Label2->Caption(), QStringLiteral("Playlist Halted."));
        EXPECT_TRUE(form->List1->Enabled());
        EXPECT_TRUE(form->List2->Enabled());
        EXPECT_TRUE(form->AddMenu->Enabled());
        EXPECT_TRUE(form->mnuRemoveDeadFiles->Enabled());
        EXPECT_FALSE(form->Timer1->Enabled());
        EXPECT_TRUE(form->Enabled());
        EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Stopped);
        EXPECT_EQ(player.Started().size(), started);
        EXPECT_EQ(form->List2->ListCount(), 2);
        EXPECT_FALSE(form->IsSaved);

        // The window works on: a drop comes in, and Play starts from the top.
        Subclassbas2::WindowMessage drop;
        drop.Message = Subclassbas2::WindowMessage::DropFiles;
        drop.Files = {late};
        EXPECT_TRUE(Subclassbas2::MainWndProc(*form, drop));
        EXPECT_EQ(Paths().last(), late);
        form->PlayMenu->Click();
        EXPECT_TRUE(form->IsPlaying);
        EXPECT_EQ(player.CurrentFile(), first);
        form->PlayMenu->Click();
    }
}

TEST_F(Closing, AnErrorInCloseFormsIsReportedAndTheMainWindowStillCloses)
{
    OtherForm broken(QStringLiteral("frmAbout"), log, true);
    EXPECT_TRUE(form->UnloadForm());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Error: 91. Object variable not set"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("CloseForms"));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::None);
    EXPECT_FALSE(form->IsLoaded());
}

} // namespace
