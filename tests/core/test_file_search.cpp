// FileExists and PathExists against a real folder, and the wildcard matcher
// they share.

#include "playlist/file_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace FileSearch;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// A folder holding each kind of entry a playlist path can meet.
class FileSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir dir(m_dir.path());
        touch(at(u"song.mp3"));
        touch(at(u"Song [Live].mp3"));
        touch(at(u".hidden.ogg"));
        ASSERT_TRUE(dir.mkdir(QStringLiteral("Album")));
        touch(at(u"Album/inner.flac"));
        ASSERT_TRUE(QFile::link(at(u"song.mp3"), at(u"link.mp3")));
        ASSERT_TRUE(QFile::link(at(u"Album"), at(u"albumlink")));
        ASSERT_TRUE(QFile::link(at(u"gone.mp3"), at(u"dangling.wav")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(at(u"pipe.wav")).constData(), 0600), 0);
    }

    QString at(const char16_t *name) const
    {
        return m_dir.path() + u'/' + QString::fromUtf16(name);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileSearchTest, FindsFilesAndFoldersByNameOrPattern)
{
    struct Case
    {
        const char16_t *name; // relative to the fixture's folder
        bool file;
        bool path;
    };
    const Case cases[] = {
        {u"song.mp3", true, true},
        {u"Song [Live].mp3", true, true},
        {u".hidden.ogg", true, true},
        {u"link.mp3", true, true},
        {u"Album", false, true},
        {u"Album/", false, true},
        {u"albumlink", false, true},
        {u"Album/inner.flac", true, true},
        {u"missing.mp3", false, false},
        {u"dangling.wav", false, false},
        {u"pipe.wav", false, false},
        {u"song.mp3/", false, false},
        {u"song.mp3 ", false, false},

        // Wildcards: '*' and '?' only, hidden names included.
        {u"*.mp3", true, true},
        {u"s?ng.mp3", true, true},
        {u"*.ogg", true, true},
        {u".h*", true, true},
        {u"*.flac", false, false},
        {u"Album/*.flac", true, true},
        {u"Alb?m", false, true},
        {u"albumli*", false, true},
        {u"*.wav", false, false},
        {u"SONG.*", false, false},
        // Brackets are plain characters, not a set.
        {u"Song [L?ve].mp3", true, true},
        {u"*[Live]*", true, true},
        {u"[Ss]ong*", false, false},
        // A wildcard in a folder's name is taken literally.
        {u"Al*/inner.flac", false, false},
    };
    for (const Case &c : cases) {
        const QString path = at(c.name);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(FileExists(path), c.file);
        EXPECT_EQ(PathExists(path), c.path);
    }
}

TEST_F(FileSearchTest, RelativePathsUseTheCurrentFolder)
{
    // A blank entry is invalid even where a file of that name exists.
    touch(at(u"   "));

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const bool blank = FileExists(QStringLiteral("   "));
    const bool mp3 = FileExists(QStringLiteral("*.mp3"));
    const bool flac = FileExists(QStringLiteral("*.flac"));
    const bool album = PathExists(QStringLiteral("Alb?m"));
    const bool name = FileExists(QStringLiteral("song.mp3"));
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_FALSE(blank);
    EXPECT_TRUE(mp3);
    EXPECT_FALSE(flac);
    EXPECT_TRUE(album);
    EXPECT_TRUE(name);
}

TEST(FileSearchOther, BlankDevicesAndMissingFolders)
{
    // QDir("") is the current folder; a blank path must not be taken for it.
    for (const QString &path :
         {QString(), QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("/dev/null"),
          QStringLiteral("/no/such/folder/*"), QStringLiteral("/no/such/folder/a.mp3")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(FileExists(path));
        EXPECT_FALSE(PathExists(path));
    }
    EXPECT_TRUE(PathExists(QStringLiteral("/")));
    EXPECT_TRUE(PathExists(QStringLiteral("/*")));
}

TEST(FileSearchOther, MatchesWildcard)
{
    struct Case
    {
        const char16_t *name;
        const char16_t *pattern;
        bool matches;
    };
    const Case cases[] = {
        {u"", u"", true},
        {u"", u"*", true},
        {u"", u"?", false},
        {u"abc", u"abc", true},
        {u"abc", u"ab", false},
        {u"ab", u"abc", false},
        {u"abc", u"a?c", true},
        {u"abc", u"?", false},
        {u"abc", u"*", true},
        {u"abc", u"***", true},
        {u"abc", u"*c", true},
        {u"abc", u"*b", false},
        {u"Song", u"song", false},
        // The star must give back what it took when the tail fails.
        {u"abcbc", u"*bc", true},
        {u"abcbd", u"*bc", false},
        {u"mississippi", u"m*iss*ppi", true},
        {u"mississippi", u"m*iss*ss*ppi", true},
        {u"mississippi", u"m*issi*issi*", false},
        {u"a.b.c", u"*.*.?", true},
        {u".profile", u"*", true},
        {u"[a]", u"[a]", true},
        {u"a", u"[a]", false},
        // One character beyond the BMP is one '?'.
        {u"a\U0001F600b", u"a?b", true},
        {u"a\U0001F600b", u"a??b", false},
        {u"\U0001F600\U0001F600", u"*?", true},
        // Many stars against a long near miss: fails quickly, not after
        // trying every way of sharing the name among the stars.
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE((name + QStringLiteral(" ~ ") + pattern).toStdString());
        EXPECT_EQ(MatchesWildcard(name, pattern), c.matches);
    }
}
