#include "playlist/cmru.h"

#include "app/controls.h"
#include "app/frm_main.h"
#include "services/registry.h"

CMRU::CMRU(Registry *registry)
    : RootKey(RegistryRoot::LocalMachine),
      RegistryPath(QStringLiteral("SOFTWARE\\") + frmMain::AppTitle()), m_registry(registry),
      m_items(static_cast<size_t>(m_maxItems) + 1, nullptr)
{}

void CMRU::SetMaxMRUItems(int value)
{
    if (value < 0)
        return;
    m_maxItems = value;
    m_items.resize(static_cast<size_t>(value) + 1, nullptr);
}

void CMRU::SetMenuItem(int index, MenuItem *item)
{
    if (index < 0 || index > m_maxItems)
        return;
    m_items[static_cast<size_t>(index)] = item;
}

MenuItem *CMRU::GetMenuItem(int index) const
{
    if (index < 0 || index > m_maxItems)
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

QString CMRU::KeyPath() const
{
    if (SubKey.isEmpty())
        return RegistryPath;
    return RegistryPath + QLatin1Char('\\') + SubKey;
}

QString CMRU::ReadValue(const QString &name) const
{
    if (!m_registry)
        return QString();
    QString text = m_registry->ReadString(RootKey, KeyPath(), name).value_or(QString());
    // A value's text ends at its first NUL.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void CMRU::GetMRUList()
{
    QStringList captions;
    QStringList tags;
    for (int n = 1; n <= m_maxItems; ++n) {
        const QString path = ReadValue(Prefix + QString::number(n));
        if (path.isEmpty())
            continue;
        captions << QLatin1Char('&') + QString::number(captions.size() + 1) + QStringLiteral(". ") +
                        path;
        tags << ReadValue(TagPrefix + QString::number(n));
    }

    for (MenuItem *item : m_items) {
        if (item)
            item->SetVisible(false);
    }
    if (captions.isEmpty())
        return;
    if (m_items[0])
        m_items[0]->SetVisible(true);
    for (int k = 1; k <= captions.size() && k <= m_maxItems; ++k) {
        MenuItem *item = m_items[static_cast<size_t>(k)];
        if (!item)
            continue;
        item->SetCaption(captions.at(k - 1));
        item->SetVisible(true);
        item->SetTag(tags.at(k - 1));
    }
}

void CMRU::SetMRUList(const QString &strNewFile, const QString &strTagValue)
{
    const QString key = KeyPath();
    if (strNewFile.isEmpty()) {
        for (int n = 1; n <= m_maxItems && m_registry; ++n) {
            m_registry->WriteString(RootKey, key, Prefix + QString::number(n), QString());
            m_registry->WriteString(RootKey, key, TagPrefix + QString::number(n), QString());
        }
        GetMRUList();
        return;
    }

    QStringList paths{strNewFile};
    QStringList tags{strTagValue};
    const QString newUpper = strNewFile.toUpper();
    for (int n = 1; n <= m_maxItems; ++n) {
        const QString path = ReadValue(Prefix + QString::number(n));
        if (!path.isEmpty() && path.toUpper() != newUpper) {
            paths << path;
            tags << ReadValue(TagPrefix + QString::number(n));
        }
    }
    const int count = std::min(static_cast<int>(paths.size()), m_maxItems);
    for (int n = 1; n <= count && m_registry; ++n) {
        m_registry->WriteString(RootKey, key, Prefix + QString::number(n), paths.at(n - 1));
        m_registry->WriteString(RootKey, key, TagPrefix + QString::number(n), tags.at(n - 1));
    }
    GetMRUList();
}
