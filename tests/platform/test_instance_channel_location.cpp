// Where the instance channel's socket lives: in the runtime folder only when it
// is private and the address fits, else under an abstract name.

#include "instance_channel_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace InstanceChannelTest;

TEST(InstanceChannelLocation, UsesTheRuntimeFolderOnlyWhenItIsPrivateAndFits)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto folder = [&](const QString &name, mode_t mode) {
        QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    const QString open = folder(QStringLiteral("open"), 0755);
    const QString longOne = folder(QString(100, u'x'), 0700);
    // Our own folder, left too open: tightened, not given up.
    const QString loose = folder(QStringLiteral("loose"), 0700);
    folder(QStringLiteral("loose/cantorix"), 0755);
    // Our folder's name taken by a link: it could lead anywhere.
    const QString linked = folder(QStringLiteral("linked"), 0700);
    ASSERT_TRUE(QFile::link(folder(QStringLiteral("elsewhere"), 0700),
                            linked + QStringLiteral("/cantorix")));

    const QString uid = QString::number(::geteuid());
    const QString socket = QStringLiteral("/cantorix/cantorix-%1.socket").arg(uid);
    struct Case
    {
        const char *what;
        QString runtime; // null: unset
        QString name;
        QString address; // empty: an abstract name
    };
    const Case cases[] = {
        {"private", root.path(), QStringLiteral("cantorix"), root.path() + socket},
        {"our folder too open", loose, QStringLiteral("cantorix"), loose + socket},
        {"a name cannot leave the folder", root.path(), QStringLiteral("../evil name"),
         root.path() + QStringLiteral("/_._evil_name/_._evil_name-%1.socket").arg(uid)},
        {"unset", QString(), QStringLiteral("cantorix"), QString()},
        {"relative", QStringLiteral("run/user"), QStringLiteral("cantorix"), QString()},
        {"others may enter", open, QStringLiteral("cantorix"), QString()},
        {"our folder is a link", linked, QStringLiteral("cantorix"), QString()},
        {"too long for a socket address", longOne, QStringLiteral("cantorix"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeDirGuard guard(c.runtime);
        InstanceChannelLocal channel(c.name);
        const QString expected =
            c.address.isEmpty() ? QStringLiteral("cantorix-%1").arg(uid) : c.address;
        EXPECT_EQ(channel.IsAbstract(), c.address.isEmpty());
        EXPECT_EQ(channel.Address().toStdString(), expected.toStdString());
        if (!channel.IsAbstract()) {
            struct stat info = {};
            ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(c.address).path()).constData(), &info),
                      0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
}

} // namespace
