// SettingsStoreIni on real files: round trips, the INI form a person reads,
// corrupt and unreadable files, and crashes in the middle of writes.

#include "settings_store_ini.h"

#include "crash_child.h"
#include "random_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString AudioPlaylist = u"Audio Playlist"_s;
const QString Cantorix = u"Cantorix"_s;
const QString Section = u"Settings"_s;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(readAll(path)).split(u'\n');
}

// A store on copies of the files in folder, in a folder of its own. QSettings
// keeps what it read or wrote per path for the whole process, so a new store
// on the same folder may never read the file again; the copies make it parse
// what is on disk.
class FromDisk
{
public:
    explicit FromDisk(const QString &folder)
    {
        for (const QString &name : QDir(folder).entryList({u"*.ini"_s}, QDir::Files)) {
            EXPECT_TRUE(QFile::copy(QDir(folder).filePath(name), m_copy.filePath(name)))
                << name.toStdString();
        }
        m_store = std::make_unique<SettingsStoreIni>(m_copy.path());
    }
    SettingsStoreIni *operator->() const { return m_store.get(); }
    QString path() const { return m_copy.path(); }

private:
    QTemporaryDir m_copy;
    std::unique_ptr<SettingsStoreIni> m_store;
};

class SettingsFiles : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    std::unique_ptr<SettingsStoreIni> open() const
    {
        return std::make_unique<SettingsStoreIni>(dir.path());
    }
    FromDisk fromDisk() const { return FromDisk(dir.path()); }

    QTemporaryDir dir;
};

TEST_F(SettingsFiles, EveryOptionKeySurvivesANewInstance)
{
    struct Entry
    {
        QString application;
        QString key;
        QString text;
    };
    const Entry entries[] = {
        {AudioPlaylist, u"Always OnTop"_s, u"True"_s},
        {AudioPlaylist, u"Loop"_s, u"False"_s},
        {AudioPlaylist, u"Horizontal Scroll"_s, u"True"_s},
        {Cantorix, u"Auto-Load List"_s, u"False"_s},
        {Cantorix, u"Randomize"_s, u"True"_s},
        {Cantorix, u"Background Image"_s, u"/home/me/Pictures/My Back [1].jpg"_s},
        {Cantorix, u"Background Color"_s, u"-2147483633"_s},
        {Cantorix, u"Min Tray"_s, u"True"_s},
        {Cantorix, u"Last List"_s, u"/home/me/Music/Best of; 50% = \"A\", B.ply"_s},
        {Cantorix, u"Common Dialog Dir 333"_s, u"C:\\Music"_s},
    };
    {
        SettingsStoreIni store(dir.path());
        for (const Entry &e : entries) {
            store.Write(e.application, Section, e.key, e.text);
            EXPECT_EQ(store.Read(e.application, Section, e.key, u"default"_s), e.text);
        }
    }
    const FromDisk store = fromDisk();
    for (const Entry &e : entries) {
        EXPECT_EQ(store->Read(e.application, Section, e.key, u"default"_s), e.text)
            << e.key.toStdString();
    }
    // Each application has its own file; a key of one is not seen in the other.
    EXPECT_EQ(store->Read(Cantorix, Section, u"Always OnTop"_s, u"none"_s), u"none"_s);
    EXPECT_EQ(store->Read(AudioPlaylist, Section, u"Min Tray"_s, u"none"_s), u"none"_s);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"Audio Playlist.ini"_s, u"Cantorix.ini"_s}));
    // A new object on the same folder reads them too.
    EXPECT_EQ(open()->Read(Cantorix, Section, u"Last List"_s, QString()), entries[8].text);
}

TEST_F(SettingsFiles, OddTextsSurviveANewInstance)
{
    const QString texts[] = {
        QString(),
        u" "_s,
        u"  blanks around  "_s,
        u"\"quoted\""_s,
        u"\""_s,
        u"\\"_s,
        u"C:\\Music\\"_s,
        u"\\\\server\\share"_s,
        u"a=b"_s,
        u"[Settings]"_s,
        u"; comment"_s,
        u"# hash"_s,
        u"a, b, c"_s,
        u","_s,
        u"@Variant(\\0\\0\\0\\x7f)"_s,
        u"@@"_s,
        u"@"_s,
        u"line one\r\nline two"_s,
        u"lone\nLF\rCR\t tab"_s,
        u"caf\u00e9 \u65e5\u672c \U0001F3B5 \u20ac"_s,
        u"%20 %41 %U0041"_s,
        u"true"_s,
        u"1"_s,
        u"nul"_s + QChar(0) + u"after"_s,
        QString(5000, u'x'),
    };
    {
        SettingsStoreIni store(dir.path());
        int n = 0;
        for (const QString &text : texts)
            store.Write(Cantorix, Section, u"Key "_s + QString::number(n++), text);
    }
    const FromDisk store = fromDisk();
    int n = 0;
    for (const QString &text : texts) {
        const QString key = u"Key "_s + QString::number(n++);
        EXPECT_EQ(store->Read(Cantorix, Section, key, u"default"_s), text) << key.toStdString();
    }
}

TEST_F(SettingsFiles, OddKeysSurviveANewInstance)
{
    const QString keys[] = {
        u"Always OnTop"_s, u"Common Dialog Dir 333"_s,
        u" leading"_s,     u"trailing "_s,
        u"a=b"_s,          u"[x]"_s,
        u";semi"_s,        u"#hash"_s,
        u"caf\u00e9"_s,    u"%20"_s,
        u"a\"b"_s,         u"General"_s,
    };
    {
        SettingsStoreIni store(dir.path());
        for (const QString &key : keys)
            store.Write(Cantorix, Section, key, u"value of "_s + key);
    }
    const FromDisk store = fromDisk();
    for (const QString &key : keys) {
        EXPECT_EQ(store->Read(Cantorix, Section, key, u"default"_s), u"value of "_s + key)
            << key.toStdString();
    }
}

TEST_F(SettingsFiles, AMissingKeyOrApplicationGivesTheDefaultAndMakesNoFile)
{
    const auto store = open();
    EXPECT_EQ(store->Read(Cantorix, Section, u"Last List"_s, QString()), QString());
    EXPECT_EQ(store->Read(Cantorix, Section, u"Auto-Load List"_s, u"True"_s), u"True"_s);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    store->Write(Cantorix, Section, u"Last List"_s, QString());
    // An empty text is a stored value, not a missing one.
    EXPECT_EQ(fromDisk()->Read(Cantorix, Section, u"Last List"_s, u"default"_s), QString());
    EXPECT_EQ(fromDisk()->Read(Cantorix, u"Other"_s, u"Last List"_s, u"default"_s), u"default"_s);
}

TEST_F(SettingsFiles, TheFileIsAnIniFileAPersonCanRead)
{
    {
        SettingsStoreIni store(dir.path());
        store.Write(AudioPlaylist, Section, u"Always OnTop"_s, u"True"_s);
        store.Write(AudioPlaylist, Section, u"Loop"_s, u"False"_s);
        store.Write(Cantorix, Section, u"Common Dialog Dir 333"_s, u"/home/me/Music"_s);
        store.Write(Cantorix, Section, u"Last List"_s, u"/home/me/Caf\u00e9.ply"_s);
    }
    EXPECT_EQ(linesOf(file(u"Audio Playlist.ini"_s)),
              (QStringList{u"[Settings]"_s, u"Always%20OnTop=True"_s, u"Loop=False"_s, QString()}));
    const QStringList lines = linesOf(file(u"Cantorix.ini"_s));
    EXPECT_EQ(lines.first(), u"[Settings]"_s);
    EXPECT_TRUE(lines.contains(u"Common%20Dialog%20Dir%20333=/home/me/Music"_s))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(u"Last%20List=/home/me/Caf\u00e9.ply"_s)) // UTF-8
        << lines.join(u'|').toStdString();
}

TEST_F(SettingsFiles, EveryWriteIsOnDiskAtOnce)
{
    SettingsStoreIni store(dir.path());
    store.Write(AudioPlaylist, Section, u"Loop"_s, u"True"_s);
    EXPECT_TRUE(linesOf(file(u"Audio Playlist.ini"_s)).contains(u"Loop=True"_s));
    EXPECT_EQ(fromDisk()->Read(AudioPlaylist, Section, u"Loop"_s, QString()), u"True"_s);
    store.Write(AudioPlaylist, Section, u"Loop"_s, u"False"_s);
    EXPECT_TRUE(linesOf(file(u"Audio Playlist.ini"_s)).contains(u"Loop=False"_s));
}

TEST_F(SettingsFiles, AHandWrittenFileIsRead)
{
    writeBytes(file(u"Cantorix.ini"_s), "; my settings\r\n"
                                        "[Settings]\r\n"
                                        "Min%20Tray = false\r\n"
                                        "Randomize=1\r\n"
                                        "Background%20Image=\"/pics/a, b.jpg\"\r\n"
                                        "Last%20List=/a.ply, /b.ply\r\n");
    const auto store = open();
    EXPECT_EQ(store->Read(Cantorix, Section, u"Min Tray"_s, QString()), u"false"_s);
    EXPECT_EQ(store->Read(Cantorix, Section, u"Randomize"_s, QString()), u"1"_s);
    EXPECT_EQ(store->Read(Cantorix, Section, u"Background Image"_s, QString()),
              u"/pics/a, b.jpg"_s);
    EXPECT_EQ(store->Read(Cantorix, Section, u"Last List"_s, QString()), u"/a.ply, /b.ply"_s);
    EXPECT_FALSE(QFileInfo::exists(file(u"Cantorix.ini.bad"_s)));
}

// ---- Corrupt and unreadable files ----------------------------------------------------

TEST_F(SettingsFiles, AFileThatDoesNotParseIsSetAsideAndTheApplicationStartsEmpty)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", RandomBytes(1, 3000)},
        {"more random bytes", RandomBytes(2, 200)},
        {"binary", QByteArray("\x7f"
                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                              16) +
                       RandomBytes(3, 2000)},
        {"truncated header", "[Settings\nAlways%20OnTop=True\n"},
        {"truncated file", "[Settings]\nAlways%20OnTop=True\nLo"},
        {"a line without a value", "[Settings]\nAlways%20OnTop\n"},
        {"a registry file", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Audio Playlist.ini"_s);
        writeBytes(path, c.bytes);
        writeBytes(folder.filePath(u"Cantorix.ini"_s), "[Settings]\nLoop=Kept\n");

        SettingsStoreIni store(folder.path());
        EXPECT_EQ(store.Read(AudioPlaylist, Section, u"Always OnTop"_s, u"default"_s),
                  u"default"_s);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(readAll(path + u".bad"_s), c.bytes); // kept aside as it was
        // The other application is not touched.
        EXPECT_EQ(store.Read(Cantorix, Section, u"Loop"_s, QString()), u"Kept"_s);

        // The application works again from empty.
        store.Write(AudioPlaylist, Section, u"Loop"_s, u"True"_s);
        EXPECT_EQ(FromDisk(folder.path())->Read(AudioPlaylist, Section, u"Loop"_s, QString()),
                  u"True"_s);
        EXPECT_EQ(readAll(path + u".bad"_s), c.bytes);
    }
}

TEST_F(SettingsFiles, AFileThatCannotBeReadIsSetAside)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Cantorix.ini"_s));
    SettingsStoreIni store(dir.path());
    EXPECT_EQ(store.Read(Cantorix, Section, u"Loop"_s, u"default"_s), u"default"_s);
    EXPECT_TRUE(QFileInfo(file(u"Cantorix.ini.bad"_s)).isDir());
    store.Write(Cantorix, Section, u"Loop"_s, u"True"_s);
    EXPECT_EQ(fromDisk()->Read(Cantorix, Section, u"Loop"_s, QString()), u"True"_s);
}

TEST_F(SettingsFiles, AFolderThatIsAFileFailsWithoutCrashing)
{
    const QString blocked = file(u"blocked"_s);
    writeBytes(blocked, "I am a file");
    SettingsStoreIni store(blocked);
    EXPECT_EQ(store.Read(Cantorix, Section, u"Loop"_s, u"default"_s), u"default"_s);
    store.Write(Cantorix, Section, u"Loop"_s, u"True"_s); // not stored, silently
    EXPECT_EQ(store.Read(Cantorix, Section, u"Loop"_s, u"default"_s), u"True"_s); // this run only
    EXPECT_EQ(readAll(blocked), QByteArray("I am a file"));
}

TEST_F(SettingsFiles, AnEmptyLockLeftByAKilledWriterDoesNotStallAWrite)
{
    // QSettings would wait 30 s for an empty lock file to grow stale.
    writeBytes(file(u"Cantorix.ini.lock"_s), QByteArray());
    SettingsStoreIni store(dir.path());
    QElapsedTimer timer;
    timer.start();
    store.Write(Cantorix, Section, u"Loop"_s, u"True"_s);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(fromDisk()->Read(Cantorix, Section, u"Loop"_s, QString()), u"True"_s);
    EXPECT_FALSE(QFileInfo::exists(file(u"Cantorix.ini.lock"_s)));
}

TEST_F(SettingsFiles, DefaultFolderIsUnderTheUsersConfigFolder)
{
    EXPECT_EQ(SettingsStoreIni::DefaultFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  u"/cantorix"_s);
}

// ---- Crashes in the middle of a write ----------------------------------------------

QString crashValue(int n)
{
    return QString::number(n) + u':' + QString(60000, QChar(u'a' + n % 26)) + u"\\\"\n:"_s +
           QString::number(n);
}

int crashNumber(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    bool ok = false;
    const int n = text.left(colon).toInt(&ok);
    return ok && text == crashValue(n) ? n : -1;
}

const char CrashChildVariable[] = "CANTORIX_SETTINGS_CRASH_CHILD";

// Runs only as the child of CrashesInTheMiddleOfWritesLeaveOldOrNewFiles:
// writes the settings in a loop until it is killed.
TEST(SettingsFilesCrashChild, WritesUntilKilled)
{
    const QString folder = qEnvironmentVariable(CrashChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "the writer of SettingsFiles.CrashesInTheMiddleOfWrites; runs as its child";
    SettingsStoreIni store(folder);
    const int last = crashNumber(store.Read(Cantorix, Section, u"Value"_s, QString()));
    for (int written = 0, n = last + 1;; ++written, ++n) {
        store.Write(Cantorix, Section, u"Value"_s, crashValue(n));
        store.Write(Cantorix, Section, u"Count"_s, QString::number(n));
        if (written == 0) {
            std::fputs("\nwriting\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST_F(SettingsFiles, CrashesInTheMiddleOfWritesLeaveOldOrNewFiles)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    const QString path = file(u"Cantorix.ini"_s);
    int lastSeen = -1;
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        CrashChild::KillWhileWriting(CrashChildVariable, dir.path(), u"SettingsFilesCrashChild.*"_s,
                                     random);
        if (HasFatalFailure())
            return;

        const FromDisk store = fromDisk(); // parses the file as it is on disk
        const QString value = store->Read(Cantorix, Section, u"Value"_s, QString());
        ASSERT_FALSE(QFileInfo::exists(store.path() + u"/Cantorix.ini.bad"_s))
            << "the file did not parse";
        const int n = crashNumber(value);
        ASSERT_GE(n, 0) << "a torn value";
        // The child announced itself after its first write had returned, so
        // that write is on disk whatever the kill interrupted after it.
        ASSERT_GT(n, lastSeen) << "a finished write was lost or an older file came back";
        const QString count = store->Read(Cantorix, Section, u"Count"_s, u"none"_s);
        ASSERT_TRUE(count == QString::number(n) || count == QString::number(n - 1) ||
                    (n == 0 && count == u"none"_s))
            << count.toStdString() << " for " << n;
        lastSeen = n;
    }
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(u".bad"_s)) << name.toStdString();
}

} // namespace
