#pragma once
// PicturesQt: the picture service on QImageReader, with the program's
// built-in background picture as a Qt resource and text measured in the
// playlist's font.
//
// Pictures are checked before they are decoded: one whose header gives a
// side above MaxSide or more than MaxPixels pixels is refused without
// reading its data, and the reader's allocation limit stops the formats
// that do not tell their size up front. A JPEG whose data ends before its
// end marker is refused too, where Qt would show the missing part grey.
// Files are read whole, up to MaxFileBytes.
//
// A file that holds exactly the built-in picture is shown from a copy decoded
// at build time: the default background then costs no JPEG decoder (about
// half a MiB of shared libraries) at start.
//
// Needs a QGuiApplication (text widths: a QApplication). Main thread only.

#include "services/pictures.h"

#include <QImage>

#include <unordered_map>

class PicturesQt : public Pictures
{
public:
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(32) * 1024 * 1024; // 128 MiB at 4 bytes a pixel
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

    // Sets the process-wide QImageReader allocation limit to MaxPixels' worth.
    PicturesQt();

    int Load(const QString &path) override;
    void Release(int handle) override;
    QSize Size(int handle) const override;
    QVariant Picture(int handle) const override; // a QImage
    QByteArray BuiltInPicture() const override;
    // In QApplication::font("QListView"): the font the playlist shows its
    // entries in, as long as its view sets none of its own.
    int WidestText(const QStringList &texts) const override;

private:
    int Keep(QImage image); // its new handle

    std::unordered_map<int, QImage> m_pictures;
    int m_lastHandle = 0;
};
