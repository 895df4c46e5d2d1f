// FileRegistry's operations: invalid roots and paths, deleting, when it reads
// and writes its files, its default folder, and profile strings in win.ini.

#include "registry_files_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using namespace RegistryTest;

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

} // namespace
