// The master volume: the slider at start-up, the slider's handling with its
// rounding, and Mute.

#include "form_fixture.h"
#include "playback/volume.h"

namespace {

using VolumeTest = FormFixture;

TEST_F(VolumeTest, RoundingGoesToTheEvenNeighbour)
{
    const std::tuple<uint64_t, uint64_t, uint32_t> cases[] = {
        {50 * 65535ull, 100, 32768},
        {33 * 65535ull, 100, 21627},
        {100 * 65535ull, 100, 65535},
        {30000 * 100ull, 65535, 46},
        {46 * 65535ull, 100, 30146},
        {5, 2, 2},
        {7, 2, 4},
        {1, 0, 0},
    };
    for (const auto &[numerator, denominator, expected] : cases)
        EXPECT_EQ(Volume::DivideRoundingToEven(numerator, denominator), expected)
            << numerator << "/" << denominator;
}

TEST_F(VolumeTest, StartUpShowsTheMixersVolumeOnTheSliderWithoutWritingIt)
{
    // A write would round the volume to the slider's steps and, on a real
    // mixer, flatten a balance and cap a volume above 100 %.
    mixer.Value = 30000;
    Load();
    EXPECT_EQ(form->Slider1->Value(), 46);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("46"));
    EXPECT_TRUE(mixer.Writes.empty());
    EXPECT_EQ(mixer.Value, 30000u);
    EXPECT_TRUE(form->Slider1->Enabled());

    // The user's move is written.
    form->Slider1->SetValue(50);
    EXPECT_EQ(mixer.Writes, std::vector<unsigned>{32768});
}

TEST_F(VolumeTest, AMasterVolumeOfZeroLeavesTheLabelEmpty)
{
    mixer.Value = 0;
    Load();
    EXPECT_EQ(form->Slider1->Value(), 0);
    EXPECT_TRUE(form->Label1->Caption().isEmpty());
    EXPECT_TRUE(mixer.Writes.empty());
}

TEST_F(VolumeTest, NoMixerOrNoControlDisablesTheSliderAndStartUpGoesOn)
{
    const QString list = WritePlaylist(QStringLiteral("l.ply"), "/m/a.mp3\r\n");
    for (const bool available : {false, true}) {
        mixer.Available = available;
        mixer.HasControl = false;
        form = std::make_unique<frmMain>(Services());
        boxes.Clear();
        form->Form_Load(list);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Last().Text, available
                                         ? QStringLiteral("Could not open the waveout device.")
                                         : QStringLiteral("Could not open the mixer device."));
        EXPECT_EQ(boxes.Last().Icon, MsgIcon::Warning);
        EXPECT_FALSE(form->Slider1->Enabled());
        // The later steps still ran: the command line's playlist is in.
        EXPECT_EQ(form->List1->ListCount(), 1);
        EXPECT_FALSE(form->NextMenu->Enabled());
        settings = FakeSettingsStore();
    }
}

TEST_F(VolumeTest, MuteWritesZeroAndUnMuteOrASliderMoveBringsTheLevelBack)
{
    mixer.Value = 32768;
    Load();
    ASSERT_EQ(form->Slider1->Value(), 50);

    form->MuteMenu->Click();
    EXPECT_EQ(mixer.Value, 0u);
    for (MenuItem *item : {form->MuteMenu, form->MutePop, form->MuteTray})
        EXPECT_EQ(item->Caption(), QStringLiteral("&Un-Mute"));
    EXPECT_EQ(form->Slider1->Value(), 50);

    form->MuteMenu->Click();
    EXPECT_EQ(mixer.Value, 32768u);
    EXPECT_EQ(form->MutePop->Caption(), QStringLiteral("&Mute"));

    // Moving the slider while muted turns the sound on at the new level; only
    // the File menu's item says so.
    form->MuteMenu->Click();
    form->Slider1->SetValue(33);
    EXPECT_EQ(mixer.Value, 21627u);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("33"));
    EXPECT_EQ(form->MuteMenu->Caption(), QStringLiteral("&Mute"));
    EXPECT_EQ(form->MutePop->Caption(), QStringLiteral("&Un-Mute"));
    EXPECT_EQ(form->MuteTray->Caption(), QStringLiteral("&Un-Mute"));

    form->Slider1->SetValue(100);
    EXPECT_EQ(mixer.Value, 65535u);
    form->Slider1->SetValue(0);
    EXPECT_EQ(mixer.Value, 0u);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("0"));
}

} // namespace
