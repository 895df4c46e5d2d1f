#pragma once
// Registry: a tree of keys below predefined roots; each key holds named values
// and one default value (the empty name). Key names compare without case.
// Every change is stored at once. Failures are reported by the result.

#include <QString>
#include <QStringList>

#include <optional>

namespace RegistryRoot {
constexpr unsigned ClassesRoot = 0x80000000u;
constexpr unsigned CurrentUser = 0x80000001u;
constexpr unsigned LocalMachine = 0x80000002u;
} // namespace RegistryRoot

class Registry
{
public:
    virtual ~Registry() = default;
    virtual bool KeyExists(unsigned root, const QString &keyPath) const = 0;
    // Creates the key and every missing level.
    virtual bool CreateKey(unsigned root, const QString &keyPath) = 0;
    // A string value's text; nothing when the key or value is missing or the
    // value is not a string.
    virtual std::optional<QString> ReadString(unsigned root, const QString &keyPath,
                                              const QString &valueName) const = 0;
    // Creates the key as needed and stores a string value.
    virtual bool WriteString(unsigned root, const QString &keyPath, const QString &valueName,
                             const QString &text) = 0;
    // Fails when the key or the value does not exist.
    virtual bool DeleteValue(unsigned root, const QString &keyPath, const QString &valueName) = 0;
    // Deletes a key that has no subkeys; fails when it is missing or has some.
    virtual bool DeleteKey(unsigned root, const QString &keyPath) = 0;
    // Names of the direct subkeys, in a stable order; nothing when the key is missing.
    virtual std::optional<QStringList> SubKeys(unsigned root, const QString &keyPath) const = 0;
    // The "Extensions"-style profile sections kept beside the keys (win.ini).
    virtual bool WriteProfileString(const QString &section, const QString &entry,
                                    const std::optional<QString> &value) = 0;
};
