// FileRegistry (D1) on real files: round trips through the text form, names
// without case, the exact file form, files written by hand or by Windows,
// corrupt and unreadable files, win.ini, and crashes in the middle of writes.

#include "file_registry.h"

#include "crash_child.h"
#include "random_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned HKCR = RegistryRoot::ClassesRoot;
constexpr unsigned HKCU = RegistryRoot::CurrentUser;
constexpr unsigned HKLM = RegistryRoot::LocalMachine;

const QString MruKey = u"SOFTWARE\\Cantorix\\MRU\\MRU Entries"_s;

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

std::string show(const QString &text)
{
    return text.toStdString();
}

class RegistryFiles : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    std::unique_ptr<FileRegistry> open() const
    {
        return std::make_unique<FileRegistry>(dir.path());
    }

    QTemporaryDir dir;
};

// ---- Round trips ------------------------------------------------------------------

TEST_F(RegistryFiles, OddTextsSurviveANewInstance)
{
    const QString texts[] = {
        QString(),
        u"plain"_s,
        u"say \"hi\""_s,
        u"\""_s,
        u"\\"_s,
        u"C:\\Music\\"_s,
        u"\\\\server\\share\\\"x\\\""_s,
        u"a=b"_s,
        u"\"a\"=\"b\""_s,
        u"@=\"x\""_s,
        u"[HKEY_CURRENT_USER\\Software]"_s,
        u"]["_s,
        u"; not a comment"_s,
        u"line one\r\nline two"_s,
        u"lone\nLF and lone\rCR\n"_s,
        u"\r\n\r\n"_s,
        u"backslash n: \\n and \\r and \\\\n"_s,
        u"tab\there"_s,
        u"  blanks around  "_s,
        u"hex(2):41,00"_s,
        u"dword:00000001"_s,
        u"caf\u00e9 \u65e5\u672c \U0001F3B5 \u20ac"_s,
        u"/home/me/Music/Song [Live] (2001) #1; 50% = \"best\".mp3"_s,
        QString(10000, u'x') + u"\\\"\n"_s,
    };
    {
        FileRegistry registry(dir.path());
        int n = 0;
        for (const QString &text : texts) {
            const QString name = u"Value "_s + QString::number(n++);
            ASSERT_TRUE(registry.WriteString(HKCU, u"Software\\Odd"_s, name, text));
            EXPECT_EQ(registry.ReadString(HKCU, u"Software\\Odd"_s, name), text); // its own write
        }
    }
    const auto registry = open();
    int n = 0;
    for (const QString &text : texts) {
        const QString name = u"Value "_s + QString::number(n++);
        EXPECT_EQ(registry->ReadString(HKCU, u"Software\\Odd"_s, name), text) << show(name);
    }
    // Every value kept to one line of the file.
    // REGEDIT4, blank, [..\Software], blank, [..\Software\Odd], the values,
    // blank, and the empty rest after the last line end.
    const QStringList lines =
        QString::fromUtf8(readAll(file(u"HKEY_CURRENT_USER.reg"_s))).split(u'\n');
    EXPECT_EQ(lines.size(), qsizetype(std::size(texts)) + 7);
}

TEST_F(RegistryFiles, OddNamesSurviveANewInstance)
{
    const QString keys[] = {
        u"Key [1]"_s,   u"]"_s,        u"["_s,        u"a=b"_s,       u"with \"quotes\""_s,
        u"trailing "_s, u" leading"_s, u"@"_s,        u"caf\u00e9"_s, u"; semicolon"_s,
        u"a/b"_s,       u"."_s,        u"tab\tkey"_s,
    };
    const QString values[] = {
        u"@"_s, u"="_s, u"[x]"_s, u"\"quoted\""_s, u"back\\slash"_s, u"two\r\nlines"_s, u" "_s,
    };
    {
        FileRegistry registry(dir.path());
        for (const QString &key : keys) {
            for (const QString &value : values)
                ASSERT_TRUE(registry.WriteString(HKLM, u"Top\\"_s + key, value, key + value));
        }
        ASSERT_TRUE(registry.WriteString(HKLM, u"Top"_s, QString(), u"default"_s));
    }
    const auto registry = open();
    for (const QString &key : keys) {
        EXPECT_TRUE(registry->KeyExists(HKLM, u"Top\\"_s + key)) << show(key);
        for (const QString &value : values) {
            EXPECT_EQ(registry->ReadString(HKLM, u"Top\\"_s + key, value), key + value)
                << show(key) << " / " << show(value);
        }
    }
    EXPECT_EQ(registry->ReadString(HKLM, u"Top"_s, QString()), u"default"_s);
    EXPECT_EQ(registry->ReadString(HKLM, u"Top"_s, u"@"_s), std::nullopt); // "@" is not the default
    EXPECT_EQ(registry->SubKeys(HKLM, u"Top"_s)->size(), qsizetype(std::size(keys)));
}

TEST_F(RegistryFiles, ATextEndsAtItsFirstNulCharacter)
{
    const QString withNul = u"/music/a.ply"_s + QChar(0) + u"garbage"_s;
    {
        FileRegistry registry(dir.path());
        ASSERT_TRUE(registry.WriteString(HKLM, MruKey, u"File1"_s, withNul));
        EXPECT_EQ(registry.ReadString(HKLM, MruKey, u"File1"_s), u"/music/a.ply"_s);
        ASSERT_TRUE(registry.WriteString(HKLM, MruKey, u"Empty"_s, QString(QChar(0)) + u"x"_s));
    }
    const auto registry = open();
    EXPECT_EQ(registry->ReadString(HKLM, MruKey, u"File1"_s), u"/music/a.ply"_s);
    EXPECT_EQ(registry->ReadString(HKLM, MruKey, u"Empty"_s), QString());
    EXPECT_FALSE(readAll(file(u"HKEY_LOCAL_MACHINE.reg"_s)).contains('\0'));
}

TEST_F(RegistryFiles, KeysAndValuesCompareWithoutCaseAndKeepTheirFirstCase)
{
    FileRegistry registry(dir.path());
    ASSERT_TRUE(registry.WriteString(HKLM, MruKey, u"File1"_s, u"/a.ply"_s));
    ASSERT_TRUE(registry.WriteString(HKLM, u"software\\CANTORIX\\mru\\mru entries"_s, u"FILE1"_s,
                                     u"/b.ply"_s));
    ASSERT_TRUE(registry.CreateKey(HKLM, u"SOFTWARE\\cantorix\\Other"_s));

    EXPECT_EQ(registry.ReadString(HKLM, u"Software\\Cantorix\\Mru\\Mru Entries"_s, u"file1"_s),
              u"/b.ply"_s);
    EXPECT_TRUE(registry.KeyExists(HKLM, u"SOFTWARE\\CANTORIX\\OTHER"_s));
    EXPECT_EQ(registry.SubKeys(HKLM, u"software\\cantorix"_s), (QStringList{u"MRU"_s, u"Other"_s}));
    EXPECT_EQ(registry.SubKeys(HKLM, QString()), QStringList{u"SOFTWARE"_s});

    const QByteArray text = readAll(file(u"HKEY_LOCAL_MACHINE.reg"_s));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Cantorix\\MRU\\MRU Entries]\n"
                              "\"File1\"=\"/b.ply\"\n\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("FILE1"));
    EXPECT_FALSE(text.contains("CANTORIX"));

    // A new instance compares without case too.
    const auto reopened = open();
    EXPECT_EQ(reopened->ReadString(HKLM, u"SOFTWARE\\CANTORIX\\MRU\\MRU ENTRIES"_s, u"file1"_s),
              u"/b.ply"_s);
    EXPECT_TRUE(reopened->DeleteKey(HKLM, u"software\\cantorix\\other"_s));
    EXPECT_EQ(reopened->SubKeys(HKLM, u"SOFTWARE\\Cantorix"_s), QStringList{u"MRU"_s});
}

TEST_F(RegistryFiles, SubKeysComeInOrderOfTheirNamesWithoutCase)
{
    FileRegistry registry(dir.path());
    for (const QString &name : {u"b"_s, u"C"_s, u"a"_s, u"B2"_s, u".ply"_s})
        ASSERT_TRUE(registry.CreateKey(HKCR, name));
    const QStringList expected = {u".ply"_s, u"a"_s, u"b"_s, u"B2"_s, u"C"_s};
    EXPECT_EQ(registry.SubKeys(HKCR, QString()), expected);
    EXPECT_EQ(open()->SubKeys(HKCR, QString()), expected);
    EXPECT_EQ(registry.SubKeys(HKCR, u"a"_s), QStringList());
    EXPECT_EQ(registry.SubKeys(HKCR, u"missing"_s), std::nullopt);
}

// ---- The text form ----------------------------------------------------------------

TEST_F(RegistryFiles, TheFileIsARegistryExport)
{
    {
        FileRegistry registry(dir.path());
        ASSERT_TRUE(registry.WriteString(HKCR, u"Cantorix\\Shell\\Open"_s, QString(),
                                         u"Open with Cantorix"_s));
        ASSERT_TRUE(registry.WriteString(HKCR, u".ply"_s, QString(), u"Cantorix"_s));
        ASSERT_TRUE(
            registry.WriteString(HKCR, u".ply"_s, u"Content Type"_s, u"audio/x-cantorix"_s));
        ASSERT_TRUE(registry.WriteString(HKCR, u"Cantorix\\Shell\\Open"_s, u"Odd"_s,
                                         u"say \"hi\" C:\\x\r\nnext"_s));
        ASSERT_TRUE(registry.CreateKey(HKCR, u"Cantorix\\Empty"_s));
    }
    const QByteArray expected = "REGEDIT4\n"
                                "\n"
                                "[HKEY_CLASSES_ROOT\\.ply]\n"
                                "@=\"Cantorix\"\n"
                                "\"Content Type\"=\"audio/x-cantorix\"\n"
                                "\n"
                                "[HKEY_CLASSES_ROOT\\Cantorix]\n"
                                "\n"
                                "[HKEY_CLASSES_ROOT\\Cantorix\\Empty]\n"
                                "\n"
                                "[HKEY_CLASSES_ROOT\\Cantorix\\Shell]\n"
                                "\n"
                                "[HKEY_CLASSES_ROOT\\Cantorix\\Shell\\Open]\n"
                                "@=\"Open with Cantorix\"\n"
                                "\"Odd\"=\"say \\\"hi\\\" C:\\\\x\\r\\nnext\"\n"
                                "\n";
    EXPECT_EQ(readAll(file(u"HKEY_CLASSES_ROOT.reg"_s)), expected);
    // Only the root that was written has a file; nothing else is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"HKEY_CLASSES_ROOT.reg"_s});
}

TEST_F(RegistryFiles, TextIsWrittenAsUtf8)
{
    {
        FileRegistry registry(dir.path());
        ASSERT_TRUE(registry.WriteString(HKCU, u"Caf\u00e9"_s, u"\u20ac"_s, u"\u00e9t\u00e9"_s));
    }
    EXPECT_EQ(readAll(file(u"HKEY_CURRENT_USER.reg"_s)),
              QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Caf\xc3\xa9]\n\"\xe2\x82\xac\"="
                         "\"\xc3\xa9t\xc3\xa9\"\n\n"));
}

TEST_F(RegistryFiles, ValuesOnTheRootItself)
{
    {
        FileRegistry registry(dir.path());
        ASSERT_TRUE(registry.WriteString(HKCU, QString(), u"Top"_s, u"level"_s));
        EXPECT_TRUE(registry.KeyExists(HKCU, QString()));
        EXPECT_FALSE(registry.DeleteKey(HKCU, QString()));
    }
    EXPECT_EQ(readAll(file(u"HKEY_CURRENT_USER.reg"_s)),
              QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"Top\"=\"level\"\n\n"));
    EXPECT_EQ(open()->ReadString(HKCU, QString(), u"top"_s), u"level"_s);
}

TEST_F(RegistryFiles, ReadsFilesWrittenByHandOrOnWindows)
{
    // CR LF line ends, a byte-order mark, comments, blank lines with blanks,
    // a repeated header, a Windows-1252 line, other value types (one over
    // several lines), an unknown escape kept as written.
    const QByteArray text = "\xEF\xBB\xBFREGEDIT4\r\n"
                            "\r\n"
                            "; written by hand\r\n"
                            "[hkey_current_user\\Software\\Cantorix]\r\n"
                            "\"Name\"=\"Caf\xe9 \x80 5\"\r\n"
                            "\"Hand\"=\"C:\\Music\\a.ply\"\r\n"
                            "\"Binary\"=hex:01,02,\\\r\n"
                            "  03,04\r\n"
                            "\"Multi\"=hex(7):41,00,00,00\r\n"
                            "\"Number\"=dword:0000001f\r\n"
                            "   \r\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Cantorix\\Sub]\r\n"
                            "@=\"sub default\"\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Cantorix]\r\n"
                            "\"Second\"=\"2\"\r\n";
    writeBytes(file(u"HKEY_CURRENT_USER.reg"_s), text);

    FileRegistry registry(dir.path());
    const QString key = u"Software\\Cantorix"_s;
    EXPECT_EQ(registry.ReadString(HKCU, key, u"Name"_s), u"Caf\u00e9 \u20ac 5"_s);
    EXPECT_EQ(registry.ReadString(HKCU, key, u"Hand"_s), u"C:\\Music\\a.ply"_s);
    EXPECT_EQ(registry.ReadString(HKCU, key, u"Second"_s), u"2"_s);
    EXPECT_EQ(registry.ReadString(HKCU, key + u"\\Sub"_s, QString()), u"sub default"_s);
    for (const QString &other : {u"Binary"_s, u"Multi"_s, u"Number"_s})
        EXPECT_EQ(registry.ReadString(HKCU, key, other), std::nullopt) << show(other);
    EXPECT_EQ(registry.SubKeys(HKCU, QString()), QStringList{u"Software"_s});
    EXPECT_FALSE(QFileInfo::exists(file(u"HKEY_CURRENT_USER.reg.bad"_s)));

    // A write keeps every other value, the other types as they were.
    ASSERT_TRUE(registry.WriteString(HKCU, key, u"New"_s, u"n"_s));
    const QByteArray written = readAll(file(u"HKEY_CURRENT_USER.reg"_s));
    EXPECT_TRUE(written.startsWith("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Cantorix]\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("\n\"Binary\"=hex:01,02,03,04\n"));
    EXPECT_TRUE(written.contains("\n\"Multi\"=hex(7):41,00,00,00\n"));
    EXPECT_TRUE(written.contains("\n\"Number\"=dword:0000001f\n"));
    EXPECT_TRUE(written.contains("\n\"Name\"=\"Caf\xc3\xa9 \xe2\x82\xac 5\"\n"));
    EXPECT_TRUE(written.contains("\n\"Hand\"=\"C:\\\\Music\\\\a.ply\"\n"));
    const auto reopened = open();
    EXPECT_EQ(reopened->ReadString(HKCU, key, u"Hand"_s), u"C:\\Music\\a.ply"_s);
    EXPECT_EQ(reopened->ReadString(HKCU, key, u"Binary"_s), std::nullopt);
    EXPECT_TRUE(reopened->DeleteValue(HKCU, key, u"binary"_s));
    EXPECT_FALSE(readAll(file(u"HKEY_CURRENT_USER.reg"_s)).contains("Binary"));
}

TEST_F(RegistryFiles, AcceptsTheVersion5Signature)
{
    writeBytes(file(u"HKEY_LOCAL_MACHINE.reg"_s),
               "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"y\"\n");
    EXPECT_EQ(open()->ReadString(HKLM, u"A"_s, u"x"_s), u"y"_s);
}

TEST_F(RegistryFiles, AnEmptyFileIsAnEmptyRoot)
{
    writeBytes(file(u"HKEY_LOCAL_MACHINE.reg"_s), QByteArray());
    FileRegistry registry(dir.path());
    EXPECT_EQ(registry.SubKeys(HKLM, QString()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(file(u"HKEY_LOCAL_MACHINE.reg.bad"_s)));
    EXPECT_TRUE(registry.CreateKey(HKLM, u"A"_s));
    EXPECT_TRUE(open()->KeyExists(HKLM, u"A"_s));
}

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

// ---- Operations ------------------------------------------------------------------

TEST_F(RegistryFiles, UnknownRootsAndInvalidPathsFail)
{
    FileRegistry registry(dir.path());
    for (const unsigned root : {0u, 0x80000003u, 0x80000005u, 0x7fffffffu}) {
        EXPECT_FALSE(registry.KeyExists(root, QString()));
        EXPECT_FALSE(registry.CreateKey(root, u"A"_s));
        EXPECT_FALSE(registry.WriteString(root, u"A"_s, u"a"_s, u"b"_s));
        EXPECT_EQ(registry.ReadString(root, u"A"_s, u"a"_s), std::nullopt);
        EXPECT_FALSE(registry.DeleteValue(root, u"A"_s, u"a"_s));
        EXPECT_FALSE(registry.DeleteKey(root, u"A"_s));
        EXPECT_EQ(registry.SubKeys(root, QString()), std::nullopt);
    }
    const QString bad[] = {
        u"\\A"_s, u"A\\"_s, u"A\\\\B"_s, u"\\"_s, u"A\nB"_s, u"A\rB"_s, u"A"_s + QChar(0) + u"B"_s};
    for (const QString &path : bad) {
        EXPECT_FALSE(registry.CreateKey(HKCU, path)) << show(path);
        EXPECT_FALSE(registry.WriteString(HKCU, path, u"a"_s, u"b"_s)) << show(path);
        EXPECT_FALSE(registry.KeyExists(HKCU, path)) << show(path);
    }
    EXPECT_FALSE(registry.WriteString(HKCU, u"A"_s, u"a"_s + QChar(0), u"b"_s));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(RegistryFiles, DeletingKeysAndValues)
{
    FileRegistry registry(dir.path());
    ASSERT_TRUE(registry.WriteString(HKCR, u"A\\B"_s, u"v"_s, u"1"_s));
    ASSERT_TRUE(registry.WriteString(HKCR, u"A"_s, QString(), u"d"_s));

    EXPECT_FALSE(registry.DeleteKey(HKCR, u"A"_s));    // has a subkey
    EXPECT_FALSE(registry.DeleteKey(HKCR, u"C"_s));    // missing
    EXPECT_FALSE(registry.DeleteKey(HKCR, QString())); // the root
    EXPECT_FALSE(registry.DeleteValue(HKCR, u"A"_s, u"v"_s));
    EXPECT_FALSE(registry.DeleteValue(HKCR, u"C"_s, u"v"_s));
    EXPECT_TRUE(registry.DeleteValue(HKCR, u"a"_s, QString()));
    EXPECT_FALSE(registry.DeleteValue(HKCR, u"A"_s, QString()));
    EXPECT_TRUE(registry.DeleteKey(HKCR, u"a\\b"_s)); // its values go with it
    EXPECT_TRUE(registry.DeleteKey(HKCR, u"A"_s));
    EXPECT_EQ(registry.SubKeys(HKCR, QString()), QStringList());
    EXPECT_EQ(readAll(file(u"HKEY_CLASSES_ROOT.reg"_s)), QByteArray("REGEDIT4\n\n"));

    // A key created again has no old values.
    ASSERT_TRUE(registry.CreateKey(HKCR, u"A\\B"_s));
    EXPECT_EQ(registry.ReadString(HKCR, u"A\\B"_s, u"v"_s), std::nullopt);
}

TEST_F(RegistryFiles, ReadingIsLazyAndChangesThatChangeNothingWriteNothing)
{
    {
        FileRegistry registry(dir.path());
        EXPECT_FALSE(registry.KeyExists(HKCU, u"A"_s));
        EXPECT_EQ(registry.SubKeys(HKLM, QString()), QStringList());
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()); // nothing is made by reading

    FileRegistry registry(dir.path());
    ASSERT_TRUE(registry.WriteString(HKCU, u"A"_s, u"v"_s, u"1"_s));
    const QString path = file(u"HKEY_CURRENT_USER.reg"_s);
    ASSERT_TRUE(QFile::remove(path));
    // Known from memory: nothing to write.
    EXPECT_TRUE(registry.WriteString(HKCU, u"a"_s, u"V"_s, u"1"_s));
    EXPECT_TRUE(registry.CreateKey(HKCU, u"A"_s));
    EXPECT_FALSE(QFileInfo::exists(path));
    // A real change writes the whole root again.
    EXPECT_TRUE(registry.WriteString(HKCU, u"A"_s, u"v"_s, u"2"_s));
    EXPECT_EQ(open()->ReadString(HKCU, u"A"_s, u"v"_s), u"2"_s);
}

TEST_F(RegistryFiles, EveryChangeIsOnDiskAtOnce)
{
    FileRegistry registry(dir.path());
    ASSERT_TRUE(registry.WriteString(HKLM, MruKey, u"File1"_s, u"/a.ply"_s));
    EXPECT_EQ(open()->ReadString(HKLM, MruKey, u"File1"_s), u"/a.ply"_s);
    ASSERT_TRUE(registry.CreateKey(HKLM, MruKey + u"\\Sub"_s));
    EXPECT_TRUE(open()->KeyExists(HKLM, MruKey + u"\\Sub"_s));
    ASSERT_TRUE(registry.DeleteKey(HKLM, MruKey + u"\\Sub"_s));
    EXPECT_FALSE(open()->KeyExists(HKLM, MruKey + u"\\Sub"_s));
    ASSERT_TRUE(registry.DeleteValue(HKLM, MruKey, u"File1"_s));
    EXPECT_EQ(open()->ReadString(HKLM, MruKey, u"File1"_s), std::nullopt);
}

TEST_F(RegistryFiles, DefaultFolderIsUnderTheUsersDataFolder)
{
    EXPECT_TRUE(FileRegistry::DefaultFolder().endsWith(u"/cantorix/registry"_s));
    EXPECT_TRUE(FileRegistry::DefaultFolder().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

// ---- win.ini -----------------------------------------------------------------------

TEST_F(RegistryFiles, ProfileStringsInWinIni)
{
    const QString path = file(u"win.ini"_s);
    writeBytes(path, "; for 16-bit app support\r\n"
                     "[fonts]\r\n"
                     "[Extensions]\r\n"
                     "ply=cantorix.exe ^.ply\r\n"
                     "txt=notepad.exe ^.txt\r\n"
                     "\r\n"
                     "[Mail]\r\n"
                     "MAPI=1\r\n");
    FileRegistry registry(dir.path());

    EXPECT_TRUE(registry.WriteProfileString(u"extensions"_s, u"PLY"_s, std::nullopt));
    EXPECT_EQ(readAll(path), QByteArray("; for 16-bit app support\n"
                                        "[fonts]\n"
                                        "[Extensions]\n"
                                        "txt=notepad.exe ^.txt\n"
                                        "\n"
                                        "[Mail]\n"
                                        "MAPI=1\n"));
    // Deleting what is not there succeeds and writes nothing.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(registry.WriteProfileString(u"Extensions"_s, u"ply"_s, std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(path));

    // Setting creates the file and the section, then adds and replaces entries.
    EXPECT_TRUE(registry.WriteProfileString(u"Extensions"_s, u"ply"_s, u"cantorix ^.ply"_s));
    EXPECT_EQ(readAll(path), QByteArray("[Extensions]\nply=cantorix ^.ply\n"));
    EXPECT_TRUE(registry.WriteProfileString(u"Extensions"_s, u"m3u"_s, u"x"_s));
    EXPECT_TRUE(registry.WriteProfileString(u"EXTENSIONS"_s, u"Ply"_s, u"y"_s));
    EXPECT_TRUE(registry.WriteProfileString(u"Other"_s, u"a"_s, u"b"_s + QChar(0) + u"c"_s));
    EXPECT_EQ(readAll(path), QByteArray("[Extensions]\nPly=y\nm3u=x\n\n[Other]\na=b\n"));

    const std::pair<QString, QString> invalid[] = {
        {QString(), u"a"_s}, {u"S"_s, QString()}, {u"S]"_s, u"a"_s}, {u"S"_s, u"a=b"_s},
        {u"S\n"_s, u"a"_s},  {u"S"_s, u"[a]"_s},  {u"S"_s, u";a"_s}, {u" "_s, u"a"_s}};
    for (const auto &[section, entry] : invalid) {
        EXPECT_FALSE(registry.WriteProfileString(section, entry, u"v"_s))
            << show(section) << " / " << show(entry);
    }
    EXPECT_FALSE(registry.WriteProfileString(u"S"_s, u"a"_s, u"two\nlines"_s));
    EXPECT_EQ(readAll(path), QByteArray("[Extensions]\nPly=y\nm3u=x\n\n[Other]\na=b\n"));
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
