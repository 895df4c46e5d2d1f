#pragma once
// Sets an environment variable of this process for one scope, or unsets it,
// and puts back what was there before.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class ScopedEnv
{
public:
    // A null value unsets the variable.
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        Set(value ? std::optional<QByteArray>(value) : std::nullopt);
    }
    ScopedEnv(const char *name, const std::optional<QString> &value) : m_name(name)
    {
        Set(value ? std::optional<QByteArray>(value->toLocal8Bit()) : std::nullopt);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    void Set(const std::optional<QByteArray> &value)
    {
        if (qEnvironmentVariableIsSet(m_name))
            m_old = qgetenv(m_name);
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char *m_name;
    std::optional<QByteArray> m_old;
};
