// The master volume: the slider at start-up, the slider's handling with its
// rounding, and Mute.

#include "form_fixture.h"
#include "playback/volume.h"

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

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

namespace {

// The master volume changed by other programs while the player runs.
class FollowingVolume : public FormFixture
{
protected:
    // The slider value a mixer value stands for (halves to even).
    int sliderFor(unsigned value) const
    {
        return int(Volume::DivideRoundingToEven(uint64_t(value) * 100, mixer.Maximum));
    }
    unsigned mixerFor(int slider) const
    {
        return Volume::DivideRoundingToEven(uint64_t(slider) * mixer.Maximum, 100);
    }
    QStringList muteCaptions() const
    {
        return {form->MuteMenu->Caption(), form->MutePop->Caption(), form->MuteTray->Caption()};
    }
};

const QStringList SoundOn = {QStringLiteral("&Mute"), QStringLiteral("&Mute"),
                             QStringLiteral("&Mute")};
const QStringList Muted = {QStringLiteral("&Un-Mute"), QStringLiteral("&Un-Mute"),
                           QStringLiteral("&Un-Mute")};

TEST_F(FollowingVolume, TheSliderAndLabelFollowWithoutWritingAndMuteKeepsTheLastLevel)
{
    struct Case
    {
        const char *what;
        bool muteFirst;     // the player's Mute before the change
        unsigned elsewhere; // the value another program sets
        int slider;         // the slider afterwards
        bool mutedAfter;    // MuteMenu, MutePop and MuteTray read "&Un-Mute"
    };
    // Start at 40 %: mixer value 26214 is slider 40.
    const Case cases[] = {
        {"lowered", false, 13107, 20, false},
        {"raised", false, 45875, 70, false},
        {"set to 0", false, 0, 0, false},
        {"raised while muted: the sound is on again", true, 45875, 70, false},
        {"0 while muted: still muted, the slider keeps its level", true, 0, 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mixer = FakeMixer();
        mixer.Value = 26214;
        form = NewForm();
        form->Form_Load(QString());
        ASSERT_TRUE(mixer.Listening());
        ASSERT_EQ(form->Slider1->Value(), 40);
        if (c.muteFirst)
            form->MuteMenu->Click();
        const std::size_t writes = mixer.Writes.size();
        // Not muted before: the captions stay as they were (the pop-up and
        // tray items keep their design captions until the first Mute).
        const QStringList captions = c.mutedAfter ? Muted : c.muteFirst ? SoundOn : muteCaptions();

        mixer.ChangeElsewhere(c.elsewhere);
        EXPECT_EQ(form->Slider1->Value(), c.slider);
        EXPECT_EQ(form->Label1->Caption(), QString::number(c.slider));
        EXPECT_EQ(muteCaptions(), captions);
        EXPECT_EQ(mixer.Writes.size(), writes) << "a change made elsewhere is not written back";
        EXPECT_EQ(mixer.Value, c.elsewhere);
    }
}

TEST_F(FollowingVolume, UnMuteBringsBackTheLevelTheSystemHadBeforeTheMuteNotAStaleOne)
{
    for (const unsigned elsewhere : {13107u, 45875u}) {
        mixer = FakeMixer();
        mixer.Value = 26214; // 40 %
        form = NewForm();
        form->Form_Load(QString());
        mixer.ChangeElsewhere(elsewhere);
        form->MuteMenu->Click();
        EXPECT_EQ(mixer.Value, 0u);
        // Our own 0 reported back changes nothing.
        mixer.ChangeElsewhere(0);
        EXPECT_EQ(muteCaptions(), Muted);
        form->MuteMenu->Click();
        EXPECT_EQ(mixer.Value, mixerFor(sliderFor(elsewhere))) << elsewhere;
        EXPECT_EQ(mixer.Writes, (std::vector<unsigned>{0, mixerFor(sliderFor(elsewhere))}));
    }
}

TEST_F(FollowingVolume, WithoutAVolumeControlNothingListensAndAReportChangesNothing)
{
    mixer.HasControl = false;
    mixer.Value = 26214;
    Load();
    EXPECT_FALSE(mixer.Listening());
    mixer.ChangeElsewhere(45875);
    EXPECT_EQ(form->Slider1->Value(), 0);
    EXPECT_TRUE(form->Label1->Caption().isEmpty());
}

TEST_F(FollowingVolume, AFormThatIsGoneIsNoLongerTold)
{
    mixer.Value = 26214;
    Load();
    ASSERT_TRUE(mixer.Listening());
    form.reset();
    EXPECT_FALSE(mixer.Listening());
}

} // namespace

namespace {

enum class VolumeEvent
{
    Elsewhere,  // another program sets a value
    Echo,       // the mixer tells its current value again (our own write)
    SliderMove, // the user moves the slider
    Mute,       // the Mute toggle, from any of its three items
};

} // namespace

RC_GTEST_FIXTURE_PROP(FollowingVolume, AnyOrderKeepsTheSliderTheSoundAndTheCaptionsInStep, ())
{
    mixer.Value = *rc::gen::inRange<unsigned>(0, mixer.Maximum + 1);
    Load();
    const auto events = *rc::gen::container<std::vector<VolumeEvent>>(
        *rc::gen::inRange<size_t>(0, 30),
        rc::gen::element(VolumeEvent::Elsewhere, VolumeEvent::Echo, VolumeEvent::SliderMove,
                         VolumeEvent::Mute));
    for (const VolumeEvent event : events) {
        const std::size_t writes = mixer.Writes.size();
        const int sliderBefore = form->Slider1->Value();
        const QString captionBefore = form->MuteMenu->Caption();
        switch (event) {
        case VolumeEvent::Elsewhere:
            // 0 often: muting elsewhere is common.
            mixer.ChangeElsewhere(*rc::gen::weightedOneOf<unsigned>(
                {{1, rc::gen::just(0u)}, {3, rc::gen::inRange<unsigned>(0, mixer.Maximum + 1)}}));
            RC_ASSERT(mixer.Writes.size() == writes);
            break;
        case VolumeEvent::Echo:
            mixer.ChangeElsewhere(mixer.Value);
            RC_ASSERT(mixer.Writes.size() == writes);
            RC_ASSERT(form->Slider1->Value() == sliderBefore);
            RC_ASSERT(form->MuteMenu->Caption() == captionBefore);
            break;
        case VolumeEvent::SliderMove:
            form->Slider1->SetValue(*rc::gen::inRange(0, 101));
            break;
        case VolumeEvent::Mute: {
            MenuItem *item = *rc::gen::element(form->MuteMenu, form->MutePop, form->MuteTray);
            item->Click();
            break;
        }
        }
        // Muted: the sound is off. Otherwise the slider stands for the sound
        // that plays, whoever set it last.
        if (form->MuteMenu->Caption() == QLatin1String("&Un-Mute"))
            RC_ASSERT(mixer.Value == 0u);
        else
            RC_ASSERT(form->Slider1->Value() == sliderFor(mixer.Value));
        const QString label = form->Label1->Caption();
        RC_ASSERT(label.isEmpty() || label == QString::number(form->Slider1->Value()));
    }
}
