#include "app/mod_res_files.h"

#include "services/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ModResFiles {
namespace {

constexpr int32_t ResourceNotFound = 326;
constexpr int32_t PathNotFound = 76;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t DeviceIOError = 57;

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
