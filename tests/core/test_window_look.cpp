// The window's look: the layout and tiling rules, the default picture written
// at start-up, the background picture and colour commands with their stored
// settings, and the playlist's horizontal extent.

#include "app/mod_res_files.h"
#include "app/window_layout.h"
#include "form_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Cantorix"_s;
const QString kImage = u"Background Image"_s;

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// ---- The layout rule --------------------------------------------------------

struct LayoutCase
{
    const char *name;
    WindowLayout::Measures measures;
    WindowLayout::Arrangement expected;
};

TEST(WindowLayout, PlacesTheControlsWithTenPixelMargins)
{
    using WindowLayout::Measures;
    const LayoutCase cases[] = {
        {"designed size",
         Measures{QSize(333, 200), false, 30, 22, QSize(49, 17), 41, {}},
         {QRect(0, 0, 333, 30), QRect(10, 40, 244, 22), QRect(264, 42, 49, 17),
          QRect(0, 0, 333, 72), QRect(10, 82, 313, 67), QRect(10, 159, 313, 41)}},
        // Label1 taller than the slider: the odd difference is halved toward 0.
        {"large, tall label",
         Measures{QSize(1000, 700), false, 38, 16, QSize(49, 21), 41, {}},
         {QRect(0, 0, 1000, 38), QRect(10, 48, 911, 16), QRect(931, 46, 49, 21),
          QRect(0, 0, 1000, 74), QRect(10, 84, 980, 565), QRect(10, 659, 980, 41)}},
        // Too small for the slider's width and the list's height: those keep
        // what they had, and Label1 and Label2 follow the kept lengths.
        {"too small",
         Measures{
             QSize(60, 100),
             false,
             30,
             22,
             QSize(49, 17),
             41,
             {QRect(), QRect(10, 40, 200, 22), QRect(), QRect(), QRect(10, 82, 150, 90), QRect()}},
         {QRect(0, 0, 60, 30), QRect(10, 40, 200, 22), QRect(220, 42, 49, 17), QRect(0, 0, 60, 72),
          QRect(10, 82, 40, 90), QRect(10, 182, 40, 41)}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto arranged = WindowLayout::Arrange(c.measures);
        ASSERT_TRUE(arranged.has_value());
        EXPECT_EQ(arranged->Toolbar1, c.expected.Toolbar1);
        EXPECT_EQ(arranged->Slider1, c.expected.Slider1);
        EXPECT_EQ(arranged->Label1, c.expected.Label1);
        EXPECT_EQ(arranged->Picture2, c.expected.Picture2);
        EXPECT_EQ(arranged->List1, c.expected.List1);
        EXPECT_EQ(arranged->Label2, c.expected.Label2);
    }

    WindowLayout::Measures minimized = cases[0].measures;
    minimized.Minimized = true;
    EXPECT_FALSE(WindowLayout::Arrange(minimized).has_value());
}

// ---- The tiling rule --------------------------------------------------------

struct TileCase
{
    const char *name;
    QSize client;
    QSize tile;
    std::vector<QPoint> expected;
};

TEST(WindowLayout, TilesRowByRowUpToAndIncludingTheEdges)
{
    const TileCase cases[] = {
        {"partial tiles at the right and bottom",
         QSize(300, 200),
         QSize(128, 128),
         {{0, 0}, {128, 0}, {256, 0}, {0, 128}, {128, 128}, {256, 128}}},
        {"an exact multiple starts one more row and column",
         QSize(256, 128),
         QSize(128, 128),
         {{0, 0}, {128, 0}, {256, 0}, {0, 128}, {128, 128}, {256, 128}}},
        {"a picture larger than the window is drawn once",
         QSize(100, 80),
         QSize(128, 128),
         {{0, 0}}},
        {"a flat picture steps by its own size",
         QSize(90, 50),
         QSize(40, 30),
         {{0, 0}, {40, 0}, {80, 0}, {0, 30}, {40, 30}, {80, 30}}},
        {"no picture", QSize(300, 200), QSize(), {}},
    };
    for (const TileCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowLayout::Tiles(c.client, c.tile), c.expected);
    }
}

// ---- The default picture ----------------------------------------------------

TEST(ModResFiles, WritesTheBuiltInPictureOrReportsWhyNot)
{
    QTemporaryDir dir;
    FakePictures pictures;
    const QString target = dir.filePath(u"background.jpg"_s);
    // A longer earlier file is replaced whole.
    WriteFile(target, QByteArray(500, 'x'));
    EXPECT_EQ(ModResFiles::ExtractResFile(&pictures, 101, u"CUSTOM"_s, target), 0);
    EXPECT_EQ(Contents(target), pictures.BuiltInPicture());
    // The same picture again is not written: the file keeps its old time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ModResFiles::ExtractResFile(&pictures, 101, u"CUSTOM"_s, target), 0);
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // A file of the same size with other bytes is replaced.
    QByteArray changed = pictures.BuiltInPicture();
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x55);
    WriteFile(target, changed);
    EXPECT_EQ(ModResFiles::ExtractResFile(&pictures, 101, u"CUSTOM"_s, target), 0);
    EXPECT_EQ(Contents(target), pictures.BuiltInPicture());

    QDir(dir.path()).mkdir(u"taken.jpg"_s);
    struct Case
    {
        const char *name;
        const Pictures *resources;
        int16_t id;
        QString type;
        QString path;
        int32_t error;
    };
    const Case cases[] = {
        {"another identifier", &pictures, 102, u"CUSTOM"_s, target, 326},
        {"another type", &pictures, 101, u"RCDATA"_s, target, 326},
        {"no picture service", nullptr, 101, u"CUSTOM"_s, target, 326},
        {"a folder that does not exist", &pictures, 101, u"CUSTOM"_s,
         dir.filePath(u"gone/background.jpg"_s), 76},
        {"a folder in the file's place", &pictures, 101, u"CUSTOM"_s, dir.filePath(u"taken.jpg"_s),
         75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModResFiles::ExtractResFile(c.resources, c.id, c.type, c.path), c.error);
    }
}

class WindowLook : public FormFixture
{
protected:
    QString DefaultPicture() const { return dir.filePath(u"background.jpg"_s); }
    QString Shown() const { return pictures.PathOf(form->Image1Picture); }
};

TEST_F(WindowLook, EveryStartRewritesTheDefaultPictureAndShowsIt)
{
    WriteFile(DefaultPicture(), "an older picture that is longer than the built-in one");
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    Load();
    EXPECT_EQ(Contents(DefaultPicture()), pictures.BuiltInPicture());
    EXPECT_EQ(Shown(), DefaultPicture());
    EXPECT_EQ(pictures.Size(form->Image1Picture), QSize(128, 128));
    // The default is not stored.
    EXPECT_FALSE(settings.Has(kTitle, kImage));
}

TEST_F(WindowLook, TheStoredPictureDecidesWhatStartUpShows)
{
    const QString mine = dir.filePath(u"mine.png"_s);
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    pictures.AddPicture(mine, QSize(300, 20));
    struct Case
    {
        const char *name;
        QString stored;
        QString shown;
    };
    const Case cases[] = {
        {"a picture of the user's", mine, mine},
        {"the empty text: no picture", QString(), QString()},
        {"a picture that does not load", dir.filePath(u"broken.jpg"_s), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.Set(kTitle, kImage, c.stored);
        Restart();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(form->Visible());
        // The default file is written whatever is stored.
        EXPECT_EQ(Contents(DefaultPicture()), pictures.BuiltInPicture());
    }
}

TEST_F(WindowLook, AFolderThatCannotBeWrittenDoesNotStopTheStartUp)
{
    // Not even root may write a file where a folder is.
    QDir(dir.path()).mkpath(u"program/background.jpg"_s);
    form->BackgroundFolder = dir.filePath(u"program"_s);
    const QString blocked = dir.filePath(u"program/background.jpg"_s);
    pictures.AddPicture(blocked, QSize(128, 128));
    Load();
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // The stored path (the default) is still tried, and the later steps ran.
    EXPECT_EQ(Shown(), blocked);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), kTitle);
    EXPECT_EQ(form->Slider1->Max(), 100);
}

// ---- Select Background Image --------------------------------------------------

TEST_F(WindowLook, ChoosingAPictureShowsItStoresItAndFreesTheOldOne)
{
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    const QString chosen = u"/pics/Sea [1].jpg"_s;
    pictures.AddPicture(chosen, QSize(64, 48));
    Load();
    ASSERT_EQ(Shown(), DefaultPicture());

    dialogs.AnswerOpen(QStringList{chosen});
    form->SetBackImgMenu->Click();

    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    const FileDialogRequest &request = dialogs.OpenRequests().front();
    EXPECT_EQ(request.Title, u"Browse for Image..."_s);
    EXPECT_EQ(request.InitialDir, QDir::homePath());
    EXPECT_EQ(request.SelectedFilter, 0);
    EXPECT_FALSE(request.MultiSelect);
    ASSERT_EQ(request.Filters.size(), 27);
    EXPECT_EQ(request.Filters.front().Description, u"All Image Files"_s);
    EXPECT_EQ(request.Filters.front().Patterns.size(), 40);
    EXPECT_EQ(request.Filters.front().Patterns.at(2), u"*gif"_s);
    EXPECT_EQ(request.Filters.back(), (FileTypeFilter{u"LEAD"_s, {u"*.cmp"_s}}));

    EXPECT_EQ(Shown(), chosen);
    EXPECT_EQ(pictures.LiveCount(), 1);
    EXPECT_EQ(settings.Get(kTitle, kImage), chosen);
}

TEST_F(WindowLook, AFileThatDoesNotLoadKeepsThePictureButIsStored)
{
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    Load();
    const int before = form->Image1Picture;
    dialogs.AnswerOpen(QStringList{u"/pics/notes.txt"_s});
    form->SetBackImgMenu->Click();
    EXPECT_EQ(form->Image1Picture, before);
    EXPECT_EQ(Shown(), DefaultPicture());
    EXPECT_EQ(settings.Get(kTitle, kImage), u"/pics/notes.txt"_s);
}

TEST_F(WindowLook, CancellingTakesTheStoredPictureAgain)
{
    const QString stored = u"/pics/stored.png"_s;
    pictures.AddPicture(stored, QSize(10, 10));
    settings.Set(kTitle, kImage, stored);
    Load();
    settings.ClearWrites();

    dialogs.AnswerOpen(std::nullopt);
    form->SetBackImgMenu->Click();
    EXPECT_EQ(Shown(), stored);
    EXPECT_EQ(pictures.LiveCount(), 1);
    EXPECT_EQ(settings.Writes(), QStringList{u"Cantorix/Background Image"_s});
    EXPECT_EQ(settings.Get(kTitle, kImage), stored);
}

TEST_F(WindowLook, CancellingWithNothingStoredKeepsTheTilesUntilTheNextStart)
{
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    Load();
    dialogs.AnswerOpen(std::nullopt);
    form->SetBackImgMenu->Click();
    EXPECT_EQ(Shown(), DefaultPicture());
    ASSERT_TRUE(settings.Has(kTitle, kImage));
    EXPECT_EQ(settings.Get(kTitle, kImage), QString());

    Restart();
    EXPECT_EQ(form->Image1Picture, 0);
}

// ---- Clear Background Image ---------------------------------------------------

TEST_F(WindowLook, ClearingShowsTheColourAndTheNextStartShowsNoPicture)
{
    pictures.AddPicture(DefaultPicture(), QSize(128, 128));
    Load();
    QSignalSpy redraws(form.get(), &Form::changed);
    form->ClearBackImgMenu->Click();
    EXPECT_EQ(form->Image1Picture, 0);
    EXPECT_EQ(pictures.LiveCount(), 0);
    EXPECT_GE(redraws.count(), 1);
    ASSERT_TRUE(settings.Has(kTitle, kImage));
    EXPECT_EQ(settings.Get(kTitle, kImage), QString());

    Restart();
    EXPECT_EQ(form->Image1Picture, 0);
}

TEST_F(WindowLook, APictureChosenEarlierInTheRunComesBackAfterClearing)
{
    const QString chosen = u"/pics/chosen.gif"_s;
    pictures.AddPicture(chosen, QSize(32, 32));
    Load();
    dialogs.AnswerOpen(QStringList{chosen});
    form->SetBackImgMenu->Click();
    form->ClearBackImgMenu->Click();
    EXPECT_EQ(form->Image1Picture, 0);

    // Shutdown writes the dialog's last name back.
    Restart();
    EXPECT_EQ(settings.Get(kTitle, kImage), chosen);
    EXPECT_EQ(Shown(), chosen);
}

// ---- Select Background Color --------------------------------------------------

TEST_F(WindowLook, AChosenColourIsAppliedStoredAndComesBack)
{
    settings.Set(kTitle, u"Background Color"_s, QString::number(0x004080FF));
    Load();
    dialogs.AnswerColor(RgbColor{0x12, 0x34, 0x56});
    form->SetBackColorMenu->Click();

    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests().front().Initial, (RgbColor{0xFF, 0x80, 0x40}));
    EXPECT_TRUE(dialogs.ColorRequests().front().ShowColorMixer);
    EXPECT_EQ(form->BackColor(), 0x00563412);
    EXPECT_EQ(settings.Get(kTitle, u"Background Color"_s), QString::number(0x00563412));

    Restart();
    EXPECT_EQ(form->BackColor(), 0x00563412);
}

TEST_F(WindowLook, CancellingTheColourDialogChangesNothing)
{
    Load();
    const int32_t before = form->BackColor();
    settings.ClearWrites();
    dialogs.AnswerColor(std::nullopt);
    form->SetBackColorMenu->Click();
    EXPECT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(form->BackColor(), before);
    EXPECT_TRUE(settings.Writes().isEmpty());
}

// ---- Horizontal extent ----------------------------------------------------------

TEST_F(WindowLook, TheExtentIsTheWidestEntryPlusTwentyWhileTheOptionIsOn)
{
    Load();
    form->VertScrollMenu->Click();
    EXPECT_EQ(form->List1->HorizontalExtent(), 20);

    Fill({u"/music/a.mp3"_s, u"/music/A rather long title.mp3"_s, u"/music/bb.mp3"_s});
    const QStringList names = DisplayNames();
    ASSERT_EQ(names.size(), 3);
    const int widths[] = {31, 187, 40};
    for (int i = 0; i < 3; ++i)
        pictures.SetTextWidth(names[i], widths[i]);
    form->SetListExtent();
    EXPECT_EQ(form->List1->HorizontalExtent(), 187 + 20);

    form->VertScrollMenu->Click();
    EXPECT_EQ(form->List1->HorizontalExtent(), 0);
    form->VertScrollMenu->Click();
    EXPECT_EQ(form->List1->HorizontalExtent(), 187 + 20);
}

} // namespace
