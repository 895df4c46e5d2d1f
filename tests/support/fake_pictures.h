#pragma once
// FakePictures: pictures by path from a table, without reading files. A path
// the test added loads with its size; any other path fails. Text widths come
// from a table too (0 for a text not in it).

#include "services/pictures.h"

#include <QHash>
#include <QMap>

class FakePictures : public Pictures
{
public:
    int Load(const QString &path) override;
    void Release(int handle) override { m_live.remove(handle); }
    QSize Size(int handle) const override;
    QVariant Picture(int handle) const override; // the picture's path
    QByteArray BuiltInPicture() const override { return m_builtIn; }
    int WidestText(const QStringList &texts) const override;

    void AddPicture(const QString &path, QSize size) { m_sizes.insert(path, size); }
    void SetBuiltIn(const QByteArray &bytes) { m_builtIn = bytes; }
    void SetTextWidth(const QString &text, int width) { m_widths.insert(text, width); }

    // The path a live handle was loaded from; empty for 0, an unknown or a
    // released handle.
    QString PathOf(int handle) const { return m_live.value(handle); }
    int LiveCount() const { return int(m_live.size()); }

private:
    QHash<QString, QSize> m_sizes;
    QHash<QString, int> m_widths;
    QMap<int, QString> m_live;
    QByteArray m_builtIn = QByteArrayLiteral("\xFF\xD8 built-in picture \xFF\xD9");
    int m_lastHandle = 0;
};
