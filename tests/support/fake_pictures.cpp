#include "fake_pictures.h"

#include <algorithm>

int FakePictures::Load(const QString &path)
{
    if (!m_sizes.contains(path))
        return 0;
    const int handle = ++m_lastHandle;
    m_live.insert(handle, path);
    return handle;
}

QSize FakePictures::Size(int handle) const
{
    return m_live.contains(handle) ? m_sizes.value(m_live.value(handle)) : QSize();
}

QVariant FakePictures::Picture(int handle) const
{
    return m_live.contains(handle) ? QVariant(m_live.value(handle)) : QVariant();
}

int FakePictures::WidestText(const QStringList &texts) const
{
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, m_widths.value(text));
    return widest;
}
