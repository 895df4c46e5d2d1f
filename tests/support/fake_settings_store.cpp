#include "fake_settings_store.h"

QString FakeSettingsStore::Read(const QString &application, const QString &section,
                                const QString &key, const QString &Default) const
{
    const auto found = m_values.find({application, section, key});
    return found == m_values.end() ? Default : found->second;
}

void FakeSettingsStore::Write(const QString &application, const QString &section,
                              const QString &key, const QString &text)
{
    m_values[{application, section, key}] = text;
    m_writes << application + QLatin1Char('/') + key;
}

void FakeSettingsStore::Set(const QString &application, const QString &key, const QString &text)
{
    m_values[{application, QStringLiteral("Settings"), key}] = text;
}

QString FakeSettingsStore::Get(const QString &application, const QString &key) const
{
    return Read(application, QStringLiteral("Settings"), key, QString());
}

bool FakeSettingsStore::Has(const QString &application, const QString &key) const
{
    return m_values.count({application, QStringLiteral("Settings"), key}) != 0;
}
