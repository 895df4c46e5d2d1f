#pragma once
// ModResFiles: writes one of the program's own resources out as a file.

#include <QString>

#include <cstdint>

class Pictures;

namespace ModResFiles {

// The program's built-in background picture.
inline constexpr int16_t BackgroundResId = 101;
inline const QString BackgroundResType = QStringLiteral("CUSTOM");

// Writes the resource's bytes as the whole content of the file at FilePath,
// creating it or replacing it; a failed write leaves an earlier file as it
// was, and a file that already holds exactly those bytes is not written. The resources come from
// the picture service (null: none). Returns 0, or the number of the error that stopped it: 326 no
// such resource, 76 the folder does not exist, 75 the file cannot be opened for writing, 57 the
// bytes could not be written.
int32_t ExtractResFile(const Pictures *resources, int16_t ResID, const QString &ResType,
                       const QString &FilePath);

} // namespace ModResFiles
