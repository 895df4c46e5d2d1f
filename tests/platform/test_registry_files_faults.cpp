// FileRegistry on files it cannot use: corrupt, unreadable or unwritable ones,
// and files left by a writer killed in the middle of a write.

#include "registry_files_fixture.h"

#include "crash_child.h"
#include "random_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using namespace RegistryTest;

// ---- Corrupt and unreadable files ----------------------------------------------------

TEST_F(RegistryFiles, AFileThatDoesNotParseIsSetAsideAndTheRootStartsEmpty)
{
    const QByteArray elf = QByteArray("\x7f"
                                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                      16) +
                           RandomBytes(7, 4000);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", RandomBytes(1, 3000)},
        {"random bytes after the signature", "REGEDIT4\n" + RandomBytes(2, 3000)},
        {"binary", elf},
        {"NUL bytes", QByteArray(500, '\0')},
        {"truncated signature", "REGED"},
        {"truncated header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Cant"},
        {"truncated value", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"Name\"=\"/music/a"},
        {"no signature", "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n"},
        {"another root's header", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n"},
        {"a header without its root", "REGEDIT4\n\n[Software\\Cantorix]\n"},
        {"a deletion", "REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software]\n"},
        {"an empty level", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\\\Cantorix]\n"},
        {"a value before any header", "REGEDIT4\n\"a\"=\"b\"\n"},
        {"text after the string", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" c\n"},
        {"a bare word", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\nhello\n"},
        {"malformed hex", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:0g\n"},
        {"malformed dword", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:12\n"},
        {"UTF-16 text", QByteArray("\xff\xfeR\0E\0G\0", 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"HKEY_CURRENT_USER.reg"_s);
        writeBytes(path, c.bytes);
        writeBytes(folder.filePath(u"HKEY_LOCAL_MACHINE.reg"_s),
                   "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Kept]\n\"a\"=\"b\"\n");

        FileRegistry registry(folder.path());
        EXPECT_EQ(registry.SubKeys(HKCU, QString()), QStringList());
        EXPECT_FALSE(registry.KeyExists(HKCU, u"Software"_s));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(readAll(path + u".bad"_s), c.bytes); // kept aside as it was
        // The other roots are not touched.
        EXPECT_EQ(registry.ReadString(HKLM, u"Kept"_s, u"a"_s), u"b"_s);

        // The root works again from empty.
        ASSERT_TRUE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"fresh"_s));
        EXPECT_EQ(FileRegistry(folder.path()).ReadString(HKCU, u"Software"_s, u"a"_s), u"fresh"_s);
        EXPECT_EQ(readAll(path + u".bad"_s), c.bytes);
    }
}

TEST_F(RegistryFiles, ANewBadFileReplacesAnOlderOne)
{
    writeBytes(file(u"HKEY_CLASSES_ROOT.reg.bad"_s), "older");
    writeBytes(file(u"HKEY_CLASSES_ROOT.reg"_s), "newer");
    EXPECT_FALSE(open()->KeyExists(HKCR, u"x"_s));
    EXPECT_EQ(readAll(file(u"HKEY_CLASSES_ROOT.reg.bad"_s)), QByteArray("newer"));
}

TEST_F(RegistryFiles, AFolderThatIsAFileFailsWithoutCrashing)
{
    const QString blocked = file(u"blocked"_s);
    writeBytes(blocked, "I am a file");
    FileRegistry registry(blocked);
    for (const unsigned root : {HKCR, HKLM, HKCU}) {
        EXPECT_EQ(registry.SubKeys(root, QString()), QStringList());
        EXPECT_FALSE(registry.KeyExists(root, u"Software"_s));
        EXPECT_FALSE(registry.CreateKey(root, u"Software"_s));
        EXPECT_FALSE(registry.WriteString(root, u"Software"_s, u"a"_s, u"b"_s));
        EXPECT_EQ(registry.ReadString(root, u"Software"_s, u"a"_s), std::nullopt);
        EXPECT_FALSE(registry.DeleteValue(root, u"Software"_s, u"a"_s));
        EXPECT_FALSE(registry.DeleteKey(root, u"Software"_s));
    }
    EXPECT_FALSE(registry.WriteProfileString(u"Extensions"_s, u"ply"_s, u"x"_s));
    EXPECT_EQ(readAll(blocked), QByteArray("I am a file"));
}

TEST_F(RegistryFiles, ARootFileThatCannotBeReadIsLeftAloneAndNotWritten)
{
    // A folder where the file should be: it cannot be read, is not set
    // aside, and no change replaces it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"HKEY_CURRENT_USER.reg"_s));
    FileRegistry registry(dir.path());
    EXPECT_TRUE(registry.KeyExists(HKCU, QString()));
    EXPECT_EQ(registry.SubKeys(HKCU, QString()), QStringList());
    EXPECT_FALSE(registry.KeyExists(HKCU, u"Software"_s));
    EXPECT_FALSE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"b"_s));
    EXPECT_FALSE(registry.CreateKey(HKCU, u"Software"_s));
    EXPECT_TRUE(QFileInfo(file(u"HKEY_CURRENT_USER.reg"_s)).isDir());
    EXPECT_FALSE(QFileInfo::exists(file(u"HKEY_CURRENT_USER.reg.bad"_s)));
    // The other roots work.
    EXPECT_TRUE(registry.WriteString(HKLM, u"Software"_s, u"a"_s, u"b"_s));
}

TEST_F(RegistryFiles, AFailedWriteLeavesTheRegistryAsItWas)
{
    FileRegistry registry(dir.path());
    ASSERT_TRUE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"old"_s));
    // The file's place is taken by a folder: the next write cannot be stored.
    const QString path = file(u"HKEY_CURRENT_USER.reg"_s);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"HKEY_CURRENT_USER.reg"_s));

    EXPECT_FALSE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"new"_s));
    EXPECT_FALSE(registry.WriteString(HKCU, u"Software"_s, u"b"_s, u"new"_s));
    EXPECT_FALSE(registry.CreateKey(HKCU, u"Software\\Sub"_s));
    EXPECT_FALSE(registry.DeleteValue(HKCU, u"Software"_s, u"a"_s));
    EXPECT_FALSE(registry.DeleteKey(HKCU, u"Software"_s));
    EXPECT_EQ(registry.ReadString(HKCU, u"Software"_s, u"a"_s), u"old"_s);
    EXPECT_EQ(registry.ReadString(HKCU, u"Software"_s, u"b"_s), std::nullopt);
    EXPECT_FALSE(registry.KeyExists(HKCU, u"Software\\Sub"_s));
    EXPECT_TRUE(registry.KeyExists(HKCU, u"Software"_s));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"HKEY_CURRENT_USER.reg"_s});
}

// ---- Crashes in the middle of a write ----------------------------------------------

// The child's value: its number, then a long text made from it, then the
// number again, so a torn or mixed value is seen.
QString crashValue(int n)
{
    return QString::number(n) + u':' + QString(60000, QChar(u'a' + n % 26)) + u"\\\"\n:"_s +
           QString::number(n);
}

// The number a crash value holds, or -1 when the text is not one.
int crashNumber(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    bool ok = false;
    const int n = text.left(colon).toInt(&ok);
    return ok && text == crashValue(n) ? n : -1;
}

const char CrashChildVariable[] = "CANTORIX_REGISTRY_CRASH_CHILD";

// Runs only as the child of CrashesInTheMiddleOfWritesLeaveOldOrNewFiles:
// writes the registry in a loop until it is killed.
TEST(RegistryFilesCrashChild, WritesUntilKilled)
{
    const QString folder = qEnvironmentVariable(CrashChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "the writer of RegistryFiles.CrashesInTheMiddleOfWrites; runs as its child";
    FileRegistry registry(folder);
    const std::optional<QString> last = registry.ReadString(HKCU, u"Software\\Crash"_s, u"Value"_s);
    int n = last ? crashNumber(*last) + 1 : 0;
    for (int written = 0;; ++written, ++n) {
        ASSERT_TRUE(registry.WriteString(HKCU, u"Software\\Crash"_s, u"Value"_s, crashValue(n)));
        ASSERT_TRUE(
            registry.WriteString(HKCU, u"Software\\Crash\\Keys"_s, u"Count"_s, QString::number(n)));
        if (written == 0) {
            std::fputs("\nwriting\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST_F(RegistryFiles, CrashesInTheMiddleOfWritesLeaveOldOrNewFiles)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    const QString path = file(u"HKEY_CURRENT_USER.reg"_s);
    int lastSeen = -1;
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        CrashChild::KillWhileWriting(CrashChildVariable, dir.path(), u"RegistryFilesCrashChild.*"_s,
                                     random);
        if (HasFatalFailure())
            return;

        const QByteArray bytes = readAll(path);
        ASSERT_TRUE(bytes.startsWith("REGEDIT4\n\n")) << bytes.left(200).toStdString();
        FileRegistry registry(dir.path());
        const std::optional<QString> value =
            registry.ReadString(HKCU, u"Software\\Crash"_s, u"Value"_s);
        ASSERT_FALSE(QFileInfo::exists(path + u".bad"_s)) << "the file did not parse";
        ASSERT_TRUE(value.has_value());
        const int n = crashNumber(*value);
        ASSERT_GE(n, 0) << "a torn value";
        // The child announced itself after its first write had returned, so
        // that write is on disk whatever the kill interrupted after it.
        ASSERT_GT(n, lastSeen) << "a finished write was lost or an older file came back";
        const std::optional<QString> count =
            registry.ReadString(HKCU, u"Software\\Crash\\Keys"_s, u"Count"_s);
        // Written after the value: the same number, or one less when the
        // child was killed between its two writes.
        ASSERT_TRUE(count == QString::number(n) || count == QString::number(n - 1) ||
                    (n == 0 && !count))
            << (count ? show(*count) : "none") << " for " << n;
        // The file is exactly what one writer of that state writes: no
        // mixture of two writes, nothing cut off.
        QTemporaryDir expectedDir;
        FileRegistry expected(expectedDir.path());
        ASSERT_TRUE(expected.WriteString(HKCU, u"Software\\Crash"_s, u"Value"_s, *value));
        if (count) {
            ASSERT_TRUE(expected.WriteString(HKCU, u"Software\\Crash\\Keys"_s, u"Count"_s, *count));
        }
        ASSERT_EQ(bytes, readAll(expectedDir.filePath(u"HKEY_CURRENT_USER.reg"_s)));
        lastSeen = n;
    }
    // Killed writers may leave their temporary files; the registry never
    // reads them, and nothing else is there.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_TRUE(name == u"HKEY_CURRENT_USER.reg"_s ||
                    name.startsWith(u"HKEY_CURRENT_USER.reg."_s))
            << show(name);
        EXPECT_FALSE(name.endsWith(u".bad"_s)) << show(name);
    }
}

} // namespace
