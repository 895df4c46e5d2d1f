#pragma once
// Pictures: loading background pictures and measuring text. A picture is
// referred to by a handle; 0 means no picture.

#include <QByteArray>
#include <QString>

class Pictures
{
public:
    virtual ~Pictures() = default;
    // Loads a picture file; 0 when it cannot be loaded.
    virtual int Load(const QString &path) = 0;
    virtual void Release(int handle) = 0;
    virtual int Width(int handle) const = 0;
    virtual int Height(int handle) const = 0;
    // The program's built-in background picture, as file bytes.
    virtual QByteArray BuiltInPicture() const = 0;
    // Width in pixels of text in the main window's font.
    virtual int TextWidth(const QString &text) const = 0;
};
