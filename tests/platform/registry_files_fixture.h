#pragma once
// A FileRegistry over a temporary folder, the registry's roots by their
// Windows names, and reading and writing its files whole.

#include "file_registry.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace RegistryTest {

inline constexpr unsigned HKCR = RegistryRoot::ClassesRoot;
inline constexpr unsigned HKCU = RegistryRoot::CurrentUser;
inline constexpr unsigned HKLM = RegistryRoot::LocalMachine;

inline const QString MruKey = QStringLiteral("SOFTWARE\\Cantorix\\MRU\\MRU Entries");

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline std::string show(const QString &text)
{
    return text.toStdString();
}

class RegistryFiles : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    std::unique_ptr<FileRegistry> open() const
    {
        return std::make_unique<FileRegistry>(dir.path());
    }

    QTemporaryDir dir;
};

} // namespace RegistryTest
