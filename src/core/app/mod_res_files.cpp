#include "app/mod_res_files.h"

#include "services/pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ModResFiles {
namespace {

constexpr int32_t ResourceNotFound = 326;
constexpr int32_t PathNotFound = 76;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t DeviceIOError = 57;

// A file that already holds the bytes is left alone: every start would
// otherwise write and sync the same picture again.
bool HoldsExactly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

} // namespace

int32_t ExtractResFile(const Pictures *resources, int16_t ResID, const QString &ResType,
                       const QString &FilePath)
{
    if (!resources || ResID != BackgroundResId || ResType != BackgroundResType)
        return ResourceNotFound;
    const QByteArray bytes = resources->BuiltInPicture();
    if (bytes.isEmpty())
        return ResourceNotFound;

    if (FilePath.isEmpty() || !QFileInfo(FilePath).absoluteDir().exists())
        return PathNotFound;
    if (HoldsExactly(FilePath, bytes))
        return 0;
    QSaveFile file(FilePath);
    // A folder the user may not write in may still hold a file they may
    // replace in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return PathFileAccessError;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return DeviceIOError;
    return 0;
}

} // namespace ModResFiles
