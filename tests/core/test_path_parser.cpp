// Cutting paths into their parts: Windows forms, Linux forms and the odd ones
// a playlist may hold, all through one table.

#include "playlist/path_parser.h"

#include <gtest/gtest.h>

#include <QString>

using namespace ParsePathParts_;

namespace {

struct PathCase
{
    const char16_t *input;
    const char16_t *selector;
    bool withSlash;
    bool withDot;
    bool isFolder;
    // Expected parts; FullText is always the input.
    const char16_t *drive;
    const char16_t *path;
    const char16_t *lastFolder;
    const char16_t *file;
    const char16_t *baseName;
    const char16_t *extension;
    const char16_t *result;
};

constexpr bool Slash = true;
constexpr bool NoSlash = false;
constexpr bool Dot = true;
constexpr bool NoDot = false;
constexpr bool Folder = true;
constexpr bool NoFolder = false;

// The rows run in order through the one shared record, so a part left over
// from the row before shows up as a failure of the row after.
const PathCase Cases[] = {
    // input, selector, WithSlash, WithDot, IsFolder,
    //   Drive, Path, LastFolder, File, BaseName, Extension, result

    // Windows paths.
    {u"C:\\Music\\Rock\\Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music\\Rock", u"Rock", u"Song.mp3", u"Song", u".mp3", u"C:\\Music\\Rock"},
    {u"C:\\Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\", u"", u"Song.mp3", u"Song", u".mp3", u"C:\\"},
    {u"\\\\server\\share\\Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"", u"\\\\server\\share", u"share", u"Song.mp3", u"Song", u".mp3", u"\\\\server\\share"},
    {u"Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"", u"", u"", u"Song.mp3", u"Song", u".mp3", u""},
    {u"C:Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"", u"", u"Song.mp3", u"Song", u".mp3", u""},
    {u"D:\\a\\my.best.song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"D:", u"D:\\a", u"a", u"my.best.song.mp3", u"my.best.song", u".mp3", u"D:\\a"},
    {u"C:\\Music\\track.", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"track.", u"track", u"", u"C:\\Music"},
    {u"  \"C:\\My Music\\a b.mp3\"  ", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\My Music", u"My Music", u"a b.mp3", u"a b", u".mp3", u"C:\\My Music"},
    {u"C:\\Music\\", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"", u"", u"", u"C:\\Music"},
    {u"C:", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\", u"", u"", u"", u"", u"C:\\"},
    {u".profile", u"", NoSlash, Dot, NoFolder, //
     u"", u"", u"", u".profile", u"", u".profile", u""},

    // The flags.
    {u"C:\\Music\\Song.mp3", u"", Slash, Dot, NoFolder, //
     u"C:\\", u"C:\\Music\\", u"Music", u"Song.mp3", u"Song", u".mp3", u"C:\\Music\\"},
    {u"C:\\Song.mp3", u"", Slash, Dot, NoFolder, //
     u"C:\\", u"C:\\", u"", u"Song.mp3", u"Song", u".mp3", u"C:\\"},
    {u"C:Song.mp3", u"", Slash, Dot, NoFolder, //
     u"C:\\", u"", u"", u"Song.mp3", u"Song", u".mp3", u""},
    {u"C:", u"", Slash, Dot, NoFolder, //
     u"C:\\", u"C:\\", u"", u"", u"", u"", u"C:\\"},
    {u"C:\\Music", u"", NoSlash, Dot, Folder, //
     u"C:", u"C:\\Music", u"Music", u"", u"", u"", u"C:\\Music"},
    // A folder that already ends with a separator gets no second one.
    {u"C:\\Music\\", u"", NoSlash, Dot, Folder, //
     u"C:", u"C:\\Music", u"Music", u"", u"", u"", u"C:\\Music"},
    {u"C:\\Music\\Song.mp3", u"", NoSlash, NoDot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u"mp3", u"C:\\Music"},
    {u"C:\\Music\\track.", u"", NoSlash, NoDot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"track.", u"track", u"", u"C:\\Music"},
    {u".profile", u"", NoSlash, NoDot, NoFolder, //
     u"", u"", u"", u".profile", u"", u"profile", u""},

    // Selectors: one letter without regard to case, anything else is Path.
    {u"C:\\Music\\Song.mp3", u"f", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"Song.mp3"},
    {u"C:\\Music\\Song.mp3", u"F", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"Song.mp3"},
    {u"C:\\Music\\Song.mp3", u"b", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"Song"},
    {u"C:\\Music\\Song.mp3", u"e", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u".mp3"},
    {u"C:\\Music\\Song.mp3", u"d", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"C:"},
    {u"C:\\Music\\Song.mp3", u"L", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"Music"},
    {u"C:\\Music\\Song.mp3", u"file", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"C:\\Music"},
    {u"C:\\Music\\Song.mp3", u" f", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"C:\\Music"},

    // Blank texts leave every part empty, whatever is selected.
    {u"", u"f", NoSlash, Dot, NoFolder, //
     u"", u"", u"", u"", u"", u"", u""},
    {u"   ", u"", NoSlash, Dot, Folder, //
     u"", u"", u"", u"", u"", u"", u""},
    {u" \" \"\"  \" ", u"", NoSlash, Dot, NoFolder, //
     u"", u"", u"", u"", u"", u"", u""},

    // Quotes and spaces peel off in any mix; quotes inside stay.
    {u"\"\" C:\\x\\a.mp3 \"", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\x", u"x", u"a.mp3", u"a", u".mp3", u"C:\\x"},
    {u"C:\\My \"Best\"\\a\"b.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\My \"Best\"", u"My \"Best\"", u"a\"b.mp3", u"a\"b", u".mp3", u"C:\\My \"Best\""},
    // Only spaces are trimmed: a tab is part of the name.
    {u"\tSong.mp3 ", u"", NoSlash, Dot, NoFolder, //
     u"", u"", u"", u"\tSong.mp3", u"\tSong", u".mp3", u""},

    // Only the first colon makes a drive.
    {u"C:a:b.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"", u"", u"a:b.mp3", u"a:b", u".mp3", u""},
    // A dot in a folder's name is not an extension.
    {u"C:\\my.folder\\song", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\my.folder", u"my.folder", u"song", u"song", u"", u"C:\\my.folder"},
    // Two separators: the server becomes the last folder.
    {u"\\\\server\\share", u"", NoSlash, Dot, NoFolder, //
     u"", u"\\\\server", u"server", u"share", u"share", u"", u"\\\\server"},

    // Linux paths.
    {u"/home/u/Music/Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"", u"/home/u/Music", u"Music", u"Song.mp3", u"Song", u".mp3", u"/home/u/Music"},
    {u"/song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"", u"/", u"", u"song.mp3", u"song", u".mp3", u"/"},
    {u"/song.mp3", u"", Slash, Dot, NoFolder, //
     u"", u"/", u"", u"song.mp3", u"song", u".mp3", u"/"},
    {u"/", u"", NoSlash, Dot, NoFolder, //
     u"", u"/", u"", u"", u"", u"", u"/"},
    {u"/home/u/.bashrc", u"", NoSlash, Dot, NoFolder, //
     u"", u"/home/u", u"u", u".bashrc", u"", u".bashrc", u"/home/u"},
    {u"//server/share/Song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"", u"//server/share", u"share", u"Song.mp3", u"Song", u".mp3", u"//server/share"},
    {u"/home/u/Music", u"", NoSlash, Dot, Folder, //
     u"", u"/home/u/Music", u"Music", u"", u"", u"", u"/home/u/Music"},
    {u"/home/u/Music", u"", Slash, Dot, Folder, //
     u"", u"/home/u/Music/", u"Music", u"", u"", u"", u"/home/u/Music/"},
    {u"Music", u"", Slash, Dot, Folder, //
     u"", u"Music/", u"", u"", u"", u"", u"Music/"},

    // A colon in a Linux name still makes a "drive"; the name is unharmed.
    {u"/music/Artist: Title.mp3", u"", NoSlash, Dot, NoFolder, //
     u"/music/Artist:", u"/music", u"music", u"Artist: Title.mp3", u"Artist: Title", u".mp3",
     u"/music"},

    // Both separators in one text; a drive root keeps the separator it had.
    {u"C:/Music\\a.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:/Music", u"Music", u"a.mp3", u"a", u".mp3", u"C:/Music"},
    {u"C:\\Music/Rock/a.mp3", u"l", NoSlash, Dot, NoFolder, //
     u"C:", u"C:\\Music/Rock", u"Rock", u"a.mp3", u"a", u".mp3", u"Rock"},
    {u"C:/song.mp3", u"", NoSlash, Dot, NoFolder, //
     u"C:", u"C:/", u"", u"song.mp3", u"song", u".mp3", u"C:/"},
    {u"C:/Music/Song.mp3", u"", Slash, Dot, NoFolder, //
     u"C:/", u"C:/Music/", u"Music", u"Song.mp3", u"Song", u".mp3", u"C:/Music/"},
    {u"C:/Music", u"", Slash, Dot, Folder, //
     u"C:/", u"C:/Music/", u"Music", u"", u"", u"", u"C:/Music/"},
    // A text holding a backslash gets a backslash, even after a slash.
    {u"C:\\A/B", u"", Slash, Dot, Folder, //
     u"C:\\", u"C:\\A/B\\", u"B", u"", u"", u"", u"C:\\A/B\\"},
};

} // namespace

TEST(PathParserTest, CutsEveryCase)
{
    for (const PathCase &c : Cases) {
        const QString input = QString::fromUtf16(c.input);
        const QString selector = QString::fromUtf16(c.selector);
        SCOPED_TRACE(QStringLiteral("input [%1] selector [%2] slash %3 dot %4 folder %5")
                         .arg(input, selector)
                         .arg(c.withSlash)
                         .arg(c.withDot)
                         .arg(c.isFolder)
                         .toStdString());

        const QString result = ParsePathParts(input, selector, c.withSlash, c.withDot, c.isFolder);

        EXPECT_EQ(result, QString::fromUtf16(c.result));
        EXPECT_EQ(PathParts.Drive, QString::fromUtf16(c.drive));
        EXPECT_EQ(PathParts.Path, QString::fromUtf16(c.path));
        EXPECT_EQ(PathParts.LastFolder, QString::fromUtf16(c.lastFolder));
        EXPECT_EQ(PathParts.File, QString::fromUtf16(c.file));
        EXPECT_EQ(PathParts.BaseName, QString::fromUtf16(c.baseName));
        EXPECT_EQ(PathParts.Extension, QString::fromUtf16(c.extension));
        EXPECT_EQ(PathParts.FullText, input);

        // The pure form and the display name agree with the shared record.
        const PathPartsRecord pure = CutPath(input, c.withSlash, c.withDot, c.isFolder);
        EXPECT_EQ(pure.Drive, PathParts.Drive);
        EXPECT_EQ(pure.Path, PathParts.Path);
        EXPECT_EQ(pure.LastFolder, PathParts.LastFolder);
        EXPECT_EQ(pure.File, PathParts.File);
        EXPECT_EQ(pure.BaseName, PathParts.BaseName);
        EXPECT_EQ(pure.Extension, PathParts.Extension);
        EXPECT_EQ(pure.FullText, PathParts.FullText);
        EXPECT_EQ(SelectPart(pure, selector), result);
        if (!c.isFolder) {
            EXPECT_EQ(DisplayName(input), PathParts.File);
        }
    }

    // Callers may name entries between cutting a path and reading its parts.
    ParsePathParts(QStringLiteral("C:\\Music\\Song.mp3"));
    EXPECT_EQ(DisplayName(QStringLiteral("/other/Track.ogg")), QStringLiteral("Track.ogg"));
    CutPath(QStringLiteral("/other/Track.ogg"));
    EXPECT_EQ(PathParts.File, QStringLiteral("Song.mp3"));
    EXPECT_EQ(PathParts.LastFolder, QStringLiteral("Music"));
}

// A stream is named by the File part of its URL, or by its host where the URL
// has no path to cut one from. Other schemes are cut as any path is.
TEST(PathParserTest, StreamsAreNamedByTheirPathOrElseTheirHost)
{
    struct NameCase
    {
        const char16_t *entry;
        const char16_t *name;
    };
    const NameCase cases[] = {
        {u"http://h:8000/radio.mp3", u"radio.mp3"},
        {u"https://radio.example/live/stream.ogg?sid=1", u"stream.ogg?sid=1"},
        {u"http://radio.example:8000/", u"radio.example"},
        {u"http://radio.example:8000", u"radio.example"},
        {u"http://radio.example/live/", u"radio.example"},
        {u"http://radio.example?mount=a", u"radio.example"},
        // Whoever it names, a URL's name never shows its password.
        {u"HTTPS://listener:secret@Radio.Example:443", u"Radio.Example"},
        {u"http://[::1]:8000", u"[::1]"},
        // Quotes and blanks come off as they do from a path.
        {u"  \"http://radio.example:8000\"  ", u"radio.example"},
        // Only http and https are streams.
        {u"ftp://radio.example:8000", u"radio.example:8000"},
        {u"mms://radio.example", u"radio.example"},
        {u"http:/radio.example", u"radio.example"},
        {u"http://", u""},
    };
    for (const NameCase &c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(DisplayName(entry), QString::fromUtf16(c.name));
        // A part of the entry's own characters: reading a list copies nothing.
        const QStringView view = DisplayNameOf(entry);
        EXPECT_EQ(view, QString::fromUtf16(c.name));
        if (!view.isEmpty()) {
            EXPECT_GE(view.data(), entry.constData());
            EXPECT_LE(view.data() + view.size(), entry.constData() + entry.size());
        }
    }
}
