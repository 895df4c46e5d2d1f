#pragma once
// FakeSettingsStore: the settings store in memory, with the order of writes.

#include "services/settings_store.h"

#include <QString>
#include <QStringList>

#include <map>
#include <tuple>

class FakeSettingsStore : public SettingsStore
{
public:
    QString Read(const QString &application, const QString &section, const QString &key,
                 const QString &Default) const override;
    void Write(const QString &application, const QString &section, const QString &key,
               const QString &text) override;

    // Sets a value as if an earlier run had written it.
    void Set(const QString &application, const QString &key, const QString &text);
    // The stored value of section "Settings"; the empty text when missing.
    QString Get(const QString &application, const QString &key) const;
    bool Has(const QString &application, const QString &key) const;
    // "application/key" of every write, in order.
    const QStringList &Writes() const { return m_writes; }
    void ClearWrites() { m_writes.clear(); }

private:
    std::map<std::tuple<QString, QString, QString>, QString> m_values;
    QStringList m_writes;
};
