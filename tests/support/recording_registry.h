#pragma once
// RecordingRegistry: a Registry that passes every call on to another one
// (usually a FileRegistry on a temporary folder), records the keys it was
// asked to delete, in order, and can be told to fail chosen calls.

#include "services/registry.h"

#include <QString>
#include <QStringList>

class RecordingRegistry : public Registry
{
public:
    explicit RecordingRegistry(Registry &inner) : m_inner(inner) {}

    // Key paths given to DeleteKey, in call order (failed calls included).
    QStringList Deleted;
    // Key paths (compared without case) for which DeleteKey or SubKeys fails
    // without reaching the inner registry.
    QStringList FailDeleteOf;
    QStringList FailSubKeysOf;

    bool KeyExists(unsigned root, const QString &keyPath) const override
    {
        return m_inner.KeyExists(root, keyPath);
    }
    bool CreateKey(unsigned root, const QString &keyPath) override
    {
        return m_inner.CreateKey(root, keyPath);
    }
    std::optional<QString> ReadString(unsigned root, const QString &keyPath,
                                      const QString &valueName) const override
    {
        return m_inner.ReadString(root, keyPath, valueName);
    }
    bool WriteString(unsigned root, const QString &keyPath, const QString &valueName,
                     const QString &text) override
    {
        return m_inner.WriteString(root, keyPath, valueName, text);
    }
    bool DeleteValue(unsigned root, const QString &keyPath, const QString &valueName) override
    {
        return m_inner.DeleteValue(root, keyPath, valueName);
    }
    bool DeleteKey(unsigned root, const QString &keyPath) override
    {
        Deleted += keyPath;
        if (FailDeleteOf.contains(keyPath, Qt::CaseInsensitive))
            return false;
        return m_inner.DeleteKey(root, keyPath);
    }
    std::optional<QStringList> SubKeys(unsigned root, const QString &keyPath) const override
    {
        if (FailSubKeysOf.contains(keyPath, Qt::CaseInsensitive))
            return std::nullopt;
        return m_inner.SubKeys(root, keyPath);
    }
    bool WriteProfileString(const QString &section, const QString &entry,
                            const std::optional<QString> &value) override
    {
        return m_inner.WriteProfileString(section, entry, value);
    }

private:
    Registry &m_inner;
};
