#pragma once
// SettingsStore: per-user text values addressed by application, section and key.

#include <QString>

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The stored text, or Default when the key is missing.
    virtual QString Read(const QString &application, const QString &section, const QString &key,
                         const QString &Default) const = 0;
    // Creates application, section and key as needed and stores the text.
    virtual void Write(const QString &application, const QString &section, const QString &key,
                       const QString &text) = 0;
};
