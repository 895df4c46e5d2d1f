// clsCommonDialog over a scripted dialog service: the result text of the open
// and save dialogs (one file, several files, the buffer limit), the request
// each Show operation sends, the cancel rule and the help fallback.

#include "dialogs/common_dialog.h"
#include "fake_dialog_backend.h"
#include "services/shell.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Shows NULs so that a failing comparison of a result text can be read.
std::string Visible(const QString &text)
{
    QString shown = text;
    shown.replace(QChar(u'\0'), u"\\0"_s);
    return shown.toStdString();
}

// A text padded with NULs to the given length.
QString Padded(QString text, qsizetype length)
{
    text.resize(length, QChar(u'\0'));
    return text;
}

// Runs a Show operation; the number of the error it threw, or -1 when it
// returned. Any error it throws must be the cancel error.
int Thrown(const std::function<void()> &show)
{
    try {
        show();
    } catch (const RuntimeError &error) {
        EXPECT_EQ(error.Description(), u"Cancel Pressed"_s);
        return error.Number();
    }
    return -1;
}

class RecordingShell : public Shell
{
public:
    int Open(const QString &target) override
    {
        opened.append(target);
        return code;
    }
    bool StartProgram(const QString &) override { return false; }

    int code = 42;
    QStringList opened;
};

class CommonDialogTest : public ::testing::Test
{
protected:
    FakeDialogBackend backend;
    RecordingShell shell;
    clsCommonDialog dialog{backend, &shell};
};

struct ResultCase
{
    const char *what;
    int32_t flags;
    int32_t maxFileSize;
    QStringList files;
    QString fileName;
    QString fileTitle;
};

TEST_F(CommonDialogTest, OpenResultTextFollowsTheFilesChosen)
{
    const ResultCase cases[] = {
        {"three files in one folder",
         0x281A0C,
         8096,
         {u"/music/Rock/a.mp3"_s, u"/music/Rock/b b.mp3"_s, u"/music/Rock/c.mp3"_s},
         Padded(u"/music/Rock\0a.mp3\0b b.mp3\0c.mp3\0"_s, 8097),
         QString()},
        {"one file with multi-select",
         0x281A0C,
         8096,
         {u"/music/Rock/a.mp3"_s},
         u"/music/Rock/a.mp3"_s,
         u"a.mp3"_s},
        {"several files at the root",
         0x200,
         0,
         {u"/a.mp3"_s, u"/b.mp3"_s},
         Padded(u"/\0a.mp3\0b.mp3\0"_s, 257),
         QString()},
        {"one file without multi-select",
         4,
         0,
         {u"/home/u/list.ply"_s},
         u"/home/u/list.ply"_s,
         u"list.ply"_s},
    };
    for (const ResultCase &c : cases) {
        SCOPED_TRACE(c.what);
        clsCommonDialog fresh(backend, &shell);
        fresh.Flags = c.flags;
        fresh.MaxFileSize = c.maxFileSize;
        fresh.FileTitle = u"stale"_s;
        backend.AnswerOpen(c.files);
        fresh.ShowOpen();
        EXPECT_EQ(fresh.APIReturn(), 1);
        EXPECT_EQ(fresh.FileName.size(), c.fileName.size());
        EXPECT_TRUE(fresh.FileName == c.fileName) << Visible(fresh.FileName.left(60));
        EXPECT_EQ(fresh.FileTitle, c.fileTitle);
    }

    backend.AnswerSave(u"/home/u/new.ply"_s);
    dialog.ShowSave();
    EXPECT_EQ(dialog.APIReturn(), 1);
    EXPECT_EQ(dialog.FileName, u"/home/u/new.ply"_s);
    EXPECT_EQ(dialog.FileTitle, u"new.ply"_s);
}

// Names that, after the folder "/m", need exactly 8096 characters of the
// buffer with their NULs and the closing NUL; `extra` lengthens the last one.
QStringList NamesFilling8096(int extra)
{
    QStringList files;
    for (int i = 0; i < 68; ++i) {
        const int tail = 114 + (i == 67 ? extra : 0);
        files.append(u"/m/n"_s + QString::number(i).rightJustified(3, u'0') + QString(tail, u'x'));
    }
    return files;
}

TEST_F(CommonDialogTest, AChoiceThatDoesNotFitTheBufferCountsAsACancel)
{
    struct FitCase
    {
        const char *what;
        int32_t flags;
        int32_t maxFileSize;
        QStringList files;
        bool fits;
    };
    const QString path255 = u"/"_s + QString(254, u'p');
    const FitCase cases[] = {
        {"list of exactly 8096", 0x281A0C, 8096, NamesFilling8096(0), true},
        {"list one over 8096", 0x281A0C, 8096, NamesFilling8096(1), false},
        {"path of 255 in the default buffer", 4, 0, {path255}, true},
        {"path of 256 in the default buffer", 4, 0, {path255 + u'p'}, false},
        {"negative size means the default", 4, -5, {path255 + u'p'}, false},
        {"multi-select single path too long", 0x200, 10, {u"/abcdefghij"_s}, false},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        clsCommonDialog fresh(backend, &shell);
        fresh.CancelError = true;
        fresh.Flags = c.flags;
        fresh.MaxFileSize = c.maxFileSize;
        fresh.FileName = u"/kept.ply"_s;
        backend.AnswerOpen(c.files);
        const int error = Thrown([&] { fresh.ShowOpen(); });
        if (c.fits) {
            EXPECT_EQ(error, -1);
            EXPECT_EQ(fresh.APIReturn(), 1);
            EXPECT_NE(fresh.FileName, u"/kept.ply"_s);
        } else {
            EXPECT_EQ(error, CancelErrorNumber);
            EXPECT_EQ(fresh.APIReturn(), 0);
            EXPECT_EQ(fresh.FileName, u"/kept.ply"_s);
        }
    }
    // The full list still ends in a NUL after the 8096 usable characters.
    clsCommonDialog full(backend, &shell);
    full.Flags = 0x200;
    full.MaxFileSize = 8096;
    backend.AnswerOpen(NamesFilling8096(0));
    full.ShowOpen();
    ASSERT_EQ(full.FileName.size(), 8097);
    EXPECT_EQ(full.FileName.section(QChar(u'\0'), 0, 0), u"/m"_s);
    EXPECT_EQ(full.FileName.right(2), Padded(QString(), 2));
    // After the folder, after each name, the list's closing NUL and the
    // buffer's last character.
    EXPECT_EQ(full.FileName.count(QChar(u'\0')), 1 + 68 + 1 + 1);
}

struct RequestCase
{
    const char *what;
    bool save;
    QString filter;
    int16_t filterIndex;
    int32_t flags;
    FileDialogRequest expected; // title, folder and suffix come from the fixture values
};

FileDialogRequest Expect(QList<FileTypeFilter> filters, qsizetype selected, bool multi = false,
                         bool fileMust = false, bool pathMust = false, bool confirm = false)
{
    FileDialogRequest request;
    request.Title = u"Title..."_s;
    request.InitialDir = u"/home/u/Music"_s;
    request.DefaultSuffix = u"ply"_s;
    request.Filters = std::move(filters);
    request.SelectedFilter = selected;
    request.MultiSelect = multi;
    request.FileMustExist = fileMust;
    request.PathMustExist = pathMust;
    request.ConfirmOverwrite = confirm;
    return request;
}

TEST_F(CommonDialogTest, TheRequestCarriesTheFilterTheFlagsAndTheFolder)
{
    const QString playlists = u"Supported Playlist Formats|*.ply;*.m3u;*.asx;*.wax|"
                              "Cantorix Playlist|*.ply|Other Playlists|*.m3u;*.asx;*.wax"_s;
    const QList<FileTypeFilter> playlistPairs = {
        {u"Supported Playlist Formats"_s, {u"*.ply"_s, u"*.m3u"_s, u"*.asx"_s, u"*.wax"_s}},
        {u"Cantorix Playlist"_s, {u"*.ply"_s}},
        {u"Other Playlists"_s, {u"*.m3u"_s, u"*.asx"_s, u"*.wax"_s}}};
    const QString audio = u"Audio Files|*.mp3;*.mp2;*.cda;*.asf;*.wav;*.aif;*.au;*.aiff;*.mid;"
                          "*.midi;*.rmi;*.snd;*.wma|All Files|*.*"_s;
    const QList<FileTypeFilter> audioPairs = {
        {u"Audio Files"_s,
         {u"*.mp3"_s, u"*.mp2"_s, u"*.cda"_s, u"*.asf"_s, u"*.wav"_s, u"*.aif"_s, u"*.au"_s,
          u"*.aiff"_s, u"*.mid"_s, u"*.midi"_s, u"*.rmi"_s, u"*.snd"_s, u"*.wma"_s}},
        {u"All Files"_s, {u"*.*"_s}}};
    const QList<FileTypeFilter> one = {{u"Cantorix Playlist"_s, {u"*.ply"_s}}};

    const RequestCase cases[] = {
        {"open playlist", false, playlists, 0, 4, Expect(playlistPairs, 0)},
        {"add", false, audio, 1, 0x281A0C, Expect(audioPairs, 0, true, true, true)},
        {"second pair", false, playlists, 2, 0, Expect(playlistPairs, 1)},
        {"third pair", false, playlists, 3, 0, Expect(playlistPairs, 2)},
        {"index past the end", false, playlists, 4, 0, Expect(playlistPairs, 0)},
        {"negative index", false, playlists, -1, 0, Expect(playlistPairs, 0)},
        {"odd patterns pass as written", false, u"All Image Files|*.bmp;*.dib;*gif|CALS|*.cal"_s, 0,
         0,
         Expect({{u"All Image Files"_s, {u"*.bmp"_s, u"*.dib"_s, u"*gif"_s}},
                 {u"CALS"_s, {u"*.cal"_s}}},
                0)},
        {"last description without patterns", false, u"A|*.a|B"_s, 0, 0,
         Expect({{u"A"_s, {u"*.a"_s}}, {u"B"_s, {}}}, 0)},
        {"an empty description ends the list", false, u"A|*.a||B|*.b"_s, 0, 0,
         Expect({{u"A"_s, {u"*.a"_s}}}, 0)},
        {"no filter", false, QString(), 1, 0, Expect({}, 0)},
        {"file must exist implies its path", false, playlists, 0, 0x1000,
         Expect(playlistPairs, 0, false, true, true)},
        {"path must exist alone", false, playlists, 0, 0x800,
         Expect(playlistPairs, 0, false, false, true)},
        {"save playlist replaces without asking", true, u"Cantorix Playlist|*.ply"_s, 0, 4,
         Expect(one, 0)},
        {"save asks before replacing", true, u"Cantorix Playlist|*.ply"_s, 0, 2,
         Expect(one, 0, false, false, false, true)},
        {"save never picks several files", true, u"Cantorix Playlist|*.ply"_s, 0, 0x200,
         Expect(one, 0)},
        {"open ignores the overwrite bit", false, u"Cantorix Playlist|*.ply"_s, 0, 2,
         Expect(one, 0)},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.what);
        dialog.Action = 9;
        dialog.DialogTitle = u"Title..."_s;
        dialog.InitDir = u"/home/u/Music"_s;
        dialog.DefaultExt = u"ply"_s;
        dialog.Filter = c.filter;
        dialog.FilterIndex = c.filterIndex;
        dialog.Flags = c.flags;
        if (c.save)
            dialog.ShowSave();
        else
            dialog.ShowOpen();
        const auto &requests = c.save ? backend.SaveRequests() : backend.OpenRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back(), c.expected);
        EXPECT_EQ(dialog.Action, 9); // open and save leave it alone
    }
}

// Every Show operation that can be cancelled, as (show, answer cancel).
struct CancelCase
{
    const char *what;
    std::function<void(FakeDialogBackend &)> cancel;
    std::function<void(clsCommonDialog &)> show;
};

const CancelCase CancelCases[] = {
    {"open", [](FakeDialogBackend &b) { b.AnswerOpen(std::nullopt); },
     [](clsCommonDialog &d) { d.ShowOpen(); }},
    {"save", [](FakeDialogBackend &b) { b.AnswerSave(std::nullopt); },
     [](clsCommonDialog &d) { d.ShowSave(); }},
    {"colour", [](FakeDialogBackend &b) { b.AnswerColor(std::nullopt); },
     [](clsCommonDialog &d) { d.ShowColor(); }},
    {"font", [](FakeDialogBackend &b) { b.AnswerFont(std::nullopt); },
     [](clsCommonDialog &d) { d.ShowFont(); }},
    {"printer", [](FakeDialogBackend &b) { b.AnswerPrinter(std::nullopt); },
     [](clsCommonDialog &d) { d.ShowPrinter(); }},
};

void SetResults(clsCommonDialog &d)
{
    d.FileName = u"/old/keep.ply"_s;
    d.FileTitle = u"keep.ply"_s;
    d.Color = 0x123456;
    d.FontName = u"Serif"_s;
    d.FontSize = 9;
    d.Copies = 3;
    d.FromPage = 2;
    d.ToPage = 4;
}

void ExpectResultsKept(const clsCommonDialog &d)
{
    EXPECT_EQ(d.FileName, u"/old/keep.ply"_s);
    EXPECT_EQ(d.FileTitle, u"keep.ply"_s);
    EXPECT_EQ(d.Color, 0x123456);
    EXPECT_EQ(d.FontName, u"Serif"_s);
    EXPECT_EQ(d.FontSize, 9);
    EXPECT_EQ(d.Copies, 3);
    EXPECT_EQ(d.FromPage, 2);
    EXPECT_EQ(d.ToPage, 4);
    EXPECT_EQ(d.APIReturn(), 0);
}

TEST_F(CommonDialogTest, ACancelKeepsTheResultsAndThrowsOnlyWhenAsked)
{
    for (const CancelCase &c : CancelCases) {
        for (const bool cancelError : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cancelError ? " with" : " without") +
                         " CancelError");
            clsCommonDialog fresh(backend, &shell);
            SetResults(fresh);
            fresh.CancelError = cancelError;
            c.cancel(backend);
            EXPECT_EQ(Thrown([&] { c.show(fresh); }), cancelError ? CancelErrorNumber : -1);
            ExpectResultsKept(fresh);
        }
    }
}

TEST_F(CommonDialogTest, OtherFailuresAreSwallowed)
{
    for (const CancelCase &c : CancelCases) {
        SCOPED_TRACE(c.what);
        clsCommonDialog fresh(backend, &shell);
        SetResults(fresh);
        fresh.CancelError = true;
        backend.FailNext();
        EXPECT_EQ(Thrown([&] { c.show(fresh); }), -1);
        ExpectResultsKept(fresh);
    }
    // Names from two folders cannot be written as one folder and its names.
    clsCommonDialog mixed(backend, &shell);
    SetResults(mixed);
    mixed.CancelError = true;
    mixed.Flags = 0x200;
    backend.AnswerOpen(QStringList{u"/a/x.mp3"_s, u"/b/y.mp3"_s});
    EXPECT_EQ(Thrown([&] { mixed.ShowOpen(); }), -1);
    ExpectResultsKept(mixed);
}

TEST(CommonDialog, WithoutADialogServiceEveryDialogIsCancelled)
{
    for (const CancelCase &c : CancelCases) {
        SCOPED_TRACE(c.what);
        clsCommonDialog orphan(static_cast<DialogBackend *>(nullptr));
        SetResults(orphan);
        orphan.CancelError = true;
        EXPECT_EQ(Thrown([&] { c.show(orphan); }), CancelErrorNumber);
        ExpectResultsKept(orphan);
    }
}

TEST_F(CommonDialogTest, ColourGoesInAndComesBackAsBgr)
{
    struct ColorCase
    {
        const char *what;
        int32_t color;
        int32_t flags;
        RgbColor answer;
        RgbColor initial;
        bool mixer;
        int32_t result;
        int systemColor = -1;
    };
    const ColorCase cases[] = {
        {"start colour and mixer", 0x00336699, 3, {1, 2, 3}, {0x99, 0x66, 0x33}, true, 0x030201},
        {"a system colour starts from the desktop's colour",
         static_cast<int32_t>(0x8000000F),
         1,
         {0xC0, 0xC0, 0xC0},
         {0x0F, 0, 0},
         false,
         0xC0C0C0,
         15},
        {"without the start bit it starts black",
         0x00336699,
         0,
         {0xFF, 0, 0x80},
         {0, 0, 0},
         false,
         0x8000FF},
        {"the top byte is not a colour",
         0x7F112233,
         1,
         {0xFF, 0xFF, 0xFF},
         {0x33, 0x22, 0x11},
         false,
         0xFFFFFF},
    };
    const RgbColor white{0xFF, 0xFF, 0xFF};
    for (const ColorCase &c : cases) {
        SCOPED_TRACE(c.what);
        dialog.Color = c.color;
        dialog.Flags = c.flags;
        backend.AnswerColor(c.answer);
        dialog.ShowColor();
        const ColorDialogRequest &request = backend.ColorRequests().back();
        EXPECT_EQ(request.Initial, c.initial);
        EXPECT_EQ(request.ShowColorMixer, c.mixer);
        EXPECT_EQ(request.InitialSystemColor, c.systemColor);
        for (const RgbColor &custom : request.CustomColors)
            EXPECT_EQ(custom, white);
        EXPECT_EQ(dialog.Color, c.result);
        EXPECT_EQ(dialog.APIReturn(), 1);
        EXPECT_EQ(dialog.Action, 3);
    }
}

TEST_F(CommonDialogTest, FontGoesInWithItsStylesAndComesBackRounded)
{
    dialog.FontName = u"Serif"_s;
    dialog.FontSize = 12;
    dialog.FontBold = true;
    dialog.FontItalic = true;
    dialog.Flags = 0x1;
    struct FontCase
    {
        double size;
        int weight;
        int32_t fontSize;
        bool bold;
    };
    const FontCase cases[] = {
        {10.5, 400, 11, false}, {10.4, 600, 10, false}, {8.0, 700, 8, true}, {72.0, 900, 72, true}};
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.weight);
        backend.AnswerFont(FontChoice{u"Sans"_s, c.size, c.weight, false, true, true});
        dialog.ShowFont();
        EXPECT_EQ(dialog.APIReturn(), 1);
        EXPECT_EQ(dialog.Action, 4);
        EXPECT_EQ(dialog.FontName, u"Sans"_s);
        EXPECT_EQ(dialog.FontSize, c.fontSize);
        EXPECT_EQ(dialog.FontBold, c.bold);
        EXPECT_FALSE(dialog.FontItalic);
        EXPECT_TRUE(dialog.FontUnderline);
        EXPECT_TRUE(dialog.FontStrikethru);
        EXPECT_EQ(dialog.Flags, 0x41);
    }
    // The first request carried the properties as they were set.
    EXPECT_EQ(backend.FontRequests().front(),
              (FontChoice{u"Serif"_s, 12, 700, true, false, false}));
    // The start-from-properties bit stays, also after a cancel.
    dialog.Flags = 0x100;
    dialog.FontBold = false;
    dialog.ShowFont();
    EXPECT_EQ(dialog.Flags, 0x140);
    EXPECT_EQ(backend.FontRequests().back().Weight, 400);
}

TEST_F(CommonDialogTest, PrinterPagesAndCopiesGoInAndComeBack)
{
    dialog.Copies = 2;
    dialog.FromPage = 3;
    dialog.ToPage = 5;
    dialog.Min = 1;
    dialog.Max = 9;
    dialog.Flags = 0x2;
    dialog.PrinterDefault = true;
    backend.AnswerPrinter(PrintChoice{4, 1, 2});
    dialog.ShowPrinter();
    EXPECT_EQ(backend.PrinterRequests().back(),
              (PrintDialogRequest{2, 3, 5, 1, 9, true, true, true}));
    EXPECT_EQ(dialog.APIReturn(), 1);
    EXPECT_EQ(dialog.Action, 5);
    EXPECT_EQ(dialog.Copies, 4);
    EXPECT_EQ(dialog.FromPage, 1);
    EXPECT_EQ(dialog.ToPage, 2);
    EXPECT_EQ(dialog.Min, 1);
    EXPECT_EQ(dialog.Max, 9);

    dialog.Flags = 0x8; // no page range
    dialog.PrinterDefault = false;
    dialog.ShowPrinter();
    EXPECT_EQ(backend.PrinterRequests().back(),
              (PrintDialogRequest{4, 1, 2, 1, 9, false, false, false}));
}

TEST_F(CommonDialogTest, HelpOpensTheHelpFileThroughTheShell)
{
    struct HelpCase
    {
        const char *what;
        int32_t command;
        int shellCode;
        int32_t apiReturn;
        int32_t extendedError;
        bool opened;
    };
    const HelpCase cases[] = {
        {"opened", 3, 42, 1, 0, true},
        {"file missing", 1, 2, 0, 2, true},
        {"no program for it", 0x101, 31, 0, 31, true},
        {"quit opens nothing", 2, 42, 1, 0, false},
    };
    for (const HelpCase &c : cases) {
        SCOPED_TRACE(c.what);
        shell.opened.clear();
        shell.code = c.shellCode;
        dialog.CancelError = true; // help has no cancel
        dialog.HelpFile = u"/usr/share/doc/cantorix/index.html"_s;
        dialog.HelpCommand = c.command;
        dialog.HelpContext = u"12"_s;
        EXPECT_EQ(Thrown([&] { dialog.ShowHelp(); }), -1);
        EXPECT_EQ(dialog.Action, 6);
        EXPECT_EQ(dialog.APIReturn(), c.apiReturn);
        EXPECT_EQ(dialog.ExtendedError(), c.extendedError);
        EXPECT_EQ(shell.opened,
                  c.opened ? QStringList{u"/usr/share/doc/cantorix/index.html"_s} : QStringList{});
    }

    clsCommonDialog noShell(backend);
    noShell.HelpFile = u"/x.html"_s;
    noShell.ShowHelp();
    EXPECT_EQ(noShell.APIReturn(), 0);
}

TEST_F(CommonDialogTest, EveryShowResetsTheReturnValues)
{
    shell.code = 3;
    dialog.ShowHelp();
    ASSERT_EQ(dialog.ExtendedError(), 3);
    dialog.ShowOpen(); // cancelled
    EXPECT_EQ(dialog.ExtendedError(), 0);
    EXPECT_EQ(dialog.APIReturn(), 0);

    backend.AnswerColor(RgbColor{1, 1, 1});
    dialog.ShowColor();
    ASSERT_EQ(dialog.APIReturn(), 1);
    backend.FailNext();
    dialog.ShowFont(); // failed
    EXPECT_EQ(dialog.APIReturn(), 0);

    backend.AnswerOpen(QStringList{u"/a.ply"_s});
    dialog.ShowOpen();
    ASSERT_EQ(dialog.APIReturn(), 1);
    shell.code = 5;
    dialog.ShowHelp();
    EXPECT_EQ(dialog.APIReturn(), 0);
    EXPECT_EQ(dialog.ExtendedError(), 5);
}

TEST_F(CommonDialogTest, HelpKeyIsASecondNameForHelpContext)
{
    dialog.HelpKey = u"playlists"_s;
    EXPECT_EQ(dialog.HelpContext, u"playlists"_s);
    dialog.HelpContext = u"42"_s;
    EXPECT_EQ(dialog.HelpKey, u"42"_s);
}

} // namespace
