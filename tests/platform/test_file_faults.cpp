// The registry and settings files against damaged files: random bytes, a file
// cut short, a file far too large to be real, a file nobody may read. Each
// root or application starts empty, keeps what the other files hold, and the
// damaged file is kept aside.

#include "file_registry.h"
#include "random_bytes.h"
#include "services/registry.h"
#include "settings_store_ini.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned HKCU = RegistryRoot::CurrentUser;
constexpr unsigned HKLM = RegistryRoot::LocalMachine;

const QString Cantorix = u"Cantorix"_s;
const QString AudioPlaylist = u"Audio Playlist"_s;
const QString Section = u"Settings"_s;

constexpr qint64 MiB = qint64(1024) * 1024;

enum class Damage
{
    None,
    Unreadable
};

struct Case
{
    const char *what;
    QByteArray bytes;
    qint64 size = 0; // grown to this size with zero bytes (a sparse file) when larger
    bool parses = false;
    Damage damage = Damage::None;
};

// Writes the case's bytes, then grows the file to its size without writing
// the zeros (ftruncate leaves a hole), so a 100 MB file costs no disk.
void make(const QString &path, const Case &c)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(c.bytes), c.bytes.size());
    if (c.size > c.bytes.size()) {
        ASSERT_TRUE(file.resize(c.size));
    }
    file.close();
    if (c.damage == Damage::Unreadable) {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
}

QByteArray head(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(size);
}

bool skipRow(const Case &c)
{
    // root reads every file whatever its mode.
    return c.damage == Damage::Unreadable && ::geteuid() == 0;
}

} // namespace

TEST(RegistryFileFaults, ADamagedRootStartsEmptyAndTheFileIsKeptAside)
{
    const QByteArray good = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n";
    // A comment runs to its line end whatever it holds, NUL bytes included,
    // so the padded files are good files apart from their size.
    const QByteArray padded = good + ";";
    const Case cases[] = {
        {"random bytes", RandomBytes(11, 5000)},
        {"cut in the middle of a value", good.first(good.size() - 4)},
        {"100 MB", padded, 100 * MiB},
        {"just over 16 MiB", padded, 16 * MiB + 1},
        {"1 MiB reads as usual", padded, 1 * MiB, true},
        {"cannot be read", good, 0, false, Damage::Unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (skipRow(c)) {
            std::fprintf(stderr, "skipped as root: %s\n", c.what);
            continue;
        }
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(u"HKEY_CURRENT_USER.reg"_s);
        make(path, c);
        ASSERT_TRUE(FileRegistry(folder.path()).WriteString(HKLM, u"Kept"_s, u"a"_s, u"b"_s));

        FileRegistry registry(folder.path());
        if (c.parses) {
            EXPECT_EQ(registry.ReadString(HKCU, u"Software"_s, u"a"_s), u"b"_s);
            EXPECT_FALSE(QFileInfo::exists(path + u".bad"_s));
            continue;
        }
        EXPECT_EQ(registry.SubKeys(HKCU, QString()), QStringList());
        EXPECT_EQ(registry.ReadString(HKCU, u"Software"_s, u"a"_s), std::nullopt);
        EXPECT_EQ(registry.ReadString(HKLM, u"Kept"_s, u"a"_s), u"b"_s);
        if (c.damage == Damage::Unreadable) {
            // Not ours to replace: it stays where it is, and changes fail.
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_FALSE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"c"_s));
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(path));
        const QFileInfo bad(path + u".bad"_s);
        EXPECT_EQ(bad.size(), qMax(c.size, qint64(c.bytes.size())));
        EXPECT_EQ(head(bad.filePath(), c.bytes.size()), c.bytes);
        // The root works again from empty.
        ASSERT_TRUE(registry.WriteString(HKCU, u"Software"_s, u"a"_s, u"fresh"_s));
        EXPECT_EQ(FileRegistry(folder.path()).ReadString(HKCU, u"Software"_s, u"a"_s), u"fresh"_s);
    }
}

TEST(SettingsFileFaults, ADamagedFileStartsEmptyAndIsKeptAside)
{
    const QByteArray good = "[Settings]\nAlways%20OnTop=True\n";
    const QByteArray padded = good + ";";
    const Case cases[] = {
        {"random bytes", RandomBytes(12, 5000)},
        {"cut in the middle of a header", good + "[Opt"},
        {"100 MB", padded, 100 * MiB},
        {"just over 16 MiB", padded, 16 * MiB + 1},
        {"1 MiB reads as usual", padded, 1 * MiB, true},
        {"cannot be read", good, 0, false, Damage::Unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (skipRow(c)) {
            std::fprintf(stderr, "skipped as root: %s\n", c.what);
            continue;
        }
        // QSettings keeps what it read per path for the whole process: every
        // row gets a folder of its own.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(u"Audio Playlist.ini"_s);
        make(path, c);
        {
            QFile other(folder.filePath(u"Cantorix.ini"_s));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("[Settings]\nLoop=Kept\n");
        }

        SettingsStoreIni store(folder.path());
        const QString onTop = store.Read(AudioPlaylist, Section, u"Always OnTop"_s, u"default"_s);
        EXPECT_EQ(store.Read(Cantorix, Section, u"Loop"_s, QString()), u"Kept"_s);
        if (c.parses) {
            EXPECT_EQ(onTop, u"True"_s);
            EXPECT_FALSE(QFileInfo::exists(path + u".bad"_s));
            continue;
        }
        EXPECT_EQ(onTop, u"default"_s);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QFileInfo bad(path + u".bad"_s);
        EXPECT_EQ(bad.size(), qMax(c.size, qint64(c.bytes.size())));
        if (c.damage == Damage::None) {
            EXPECT_EQ(head(bad.filePath(), c.bytes.size()), c.bytes);
        }

        // The application works again from empty, on a fresh file.
        store.Write(AudioPlaylist, Section, u"Loop"_s, u"True"_s);
        EXPECT_LT(QFileInfo(path).size(), 1024);
        QTemporaryDir copy;
        ASSERT_TRUE(QFile::copy(path, copy.filePath(u"Audio Playlist.ini"_s)));
        EXPECT_EQ(SettingsStoreIni(copy.path()).Read(AudioPlaylist, Section, u"Loop"_s, QString()),
                  u"True"_s);
    }
}
