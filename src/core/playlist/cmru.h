#pragma once
// CMRU: the most recently used playlists, kept in the registry and shown in a
// fixed array of menu items.
//
// Registry layout: RootKey\RegistryPath[\SubKey], string values <Prefix>n
// (the path) and <TagPrefix>n (its tag) for n = 1 .. MaxMRUItems, slot 1 the
// newest. A free slot is an absent or empty value. Registry failures are
// silent: the menu is always rebuilt from what the registry holds.
// Neither the registry nor the menu items are owned. Main thread only.

#include <QString>
#include <QStringList>

#include <vector>

class MenuItem;
class Registry;

class CMRU
{
public:
    explicit CMRU(Registry *registry);

    unsigned RootKey;
    QString RegistryPath;
    QString SubKey;
    QString Prefix = QStringLiteral("MRU");
    QString TagPrefix = QStringLiteral("MRUTAG");

    int MaxMRUItems() const { return m_maxItems; }
    // Resizes the menu item array to indexes 0 .. value, keeping the items set.
    void SetMaxMRUItems(int value);
    // Item 0 is the separator above the entries; 1 .. MaxMRUItems show them.
    // An index out of range is ignored.
    void SetMenuItem(int index, MenuItem *item);
    MenuItem *GetMenuItem(int index) const;

    // Reads the registry and rebuilds the menu.
    void GetMRUList();
    // Puts strNewFile at the top with its tag, writes the list back and
    // rebuilds the menu; an empty strNewFile clears the list.
    void SetMRUList(const QString &strNewFile, const QString &strTagValue);

private:
    QString KeyPath() const;
    QString ReadValue(const QString &name) const;

    Registry *m_registry;
    int m_maxItems = 4;
    std::vector<MenuItem *> m_items;
};
