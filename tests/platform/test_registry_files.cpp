// FileRegistry (D1) on real files: round trips through the text form, names
// without case, and the exact file form, as it writes it and as it reads files
// written by hand or by Windows.

#include "registry_files_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

using namespace RegistryTest;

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

} // namespace
