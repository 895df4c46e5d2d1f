#pragma once
// RuntimeError: a failure with an error number and a description, for the
// routines that report errors as "Error: <number>. <description>".

#include <QString>

#include <stdexcept>

class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description)
    {}
    int Number() const { return m_number; }
    const QString &Description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
