#pragma once
// Pictures: background pictures loaded from files, the program's built-in
// picture, and the width of text in the playlist's font.
//
// A loaded picture is referred to by a handle: a positive number that is
// never handed out twice, valid until Release() or the end of the service;
// 0 means no picture. The service owns the pictures. Main thread only.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class Pictures
{
public:
    virtual ~Pictures() = default;
    // Loads a picture file; 0 when it cannot be loaded: missing, unreadable,
    // truncated, not a picture the service reads, or too large to hold.
    virtual int Load(const QString &path) = 0;
    // Frees a picture; 0 and unknown handles are ignored.
    virtual void Release(int handle) = 0;
    // Natural size in pixels; an invalid size for 0 or an unknown handle.
    virtual QSize Size(int handle) const = 0;
    // The picture for a view to draw (the real service gives a QImage); a
    // null variant for 0 or an unknown handle.
    virtual QVariant Picture(int handle) const = 0;
    // The program's built-in background picture, as file bytes; empty when
    // the service has none.
    virtual QByteArray BuiltInPicture() const = 0;
    // The width in pixels of the widest text in the playlist's font; 0 for
    // an empty list.
    virtual int WidestText(const QStringList &texts) const = 0;
};
