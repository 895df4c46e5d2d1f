// Splitting the open dialog's result into the paths that Add appends.
//
// Input: the dialog's FileName as UTF-8 (a zero byte is a NUL character).

#include "dialogs/common_dialog.h"
#include "fuzz_check.h"

#include <QString>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList paths = PickedPaths(fileName);

    const QChar nul(u'\0');
    const qsizetype firstNul = fileName.indexOf(nul);
    if (firstNul < 0) {
        check(paths == QStringList{fileName}, "without a NUL, the one path as it is");
        return 0;
    }

    QString folder = fileName.left(firstNul);
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    QStringList names;
    for (const QString &path : paths) {
        check(path.startsWith(folder), "every path starts with the folder");
        const QString name = path.mid(folder.size());
        check(!name.isEmpty() && !name.contains(nul), "every name is a whole, non-empty name");
        names << name;
    }

    // The names are exactly those up to the first empty one (two NULs in a
    // row, or the end of the text).
    const QString rest = fileName.mid(firstNul + 1);
    const QString joined = names.join(nul);
    check(rest.startsWith(joined), "the names in the order given");
    const QStringView after = QStringView(rest).sliced(joined.size());
    if (names.isEmpty())
        check(after.isEmpty() || after.front() == nul, "no names only when the first is empty");
    else
        check(after.isEmpty() || after == QStringView(u"\0", 1) ||
                  after.startsWith(QStringView(u"\0\0", 2)),
              "the names stop only at an empty one");
    return 0;
}
