#include "settings_store_ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The real files hold a few kilobytes; QSettings would read anything larger
// into memory whole before parsing it.
constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;

// Moves a file that cannot be used aside as <path>.bad, replacing an older one.
void setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(path + u".bad"_s);
    std::rename(from.constData(), to.constData());
}

// QSettings guards each write with a lock file, <file>.lock, that holds the
// writer's process id. A writer killed between creating that file and filling
// it leaves it empty, and QSettings then waits for it to grow stale: 30 s,
// blocking the program. An empty lock is therefore removed before a write.
// (Only another process writing the same file in that same instant could
// hold an empty lock; D9 keeps one player per user, and each write is atomic
// anyway.) A lock that names its process is left to QSettings, which takes
// it over at once when that process is gone.
void removeEmptyLock(const QString &path)
{
    const QString lockPath = path + u".lock"_s;
    const QFileInfo lock(lockPath);
    if (lock.isFile() && lock.size() == 0)
        QFile::remove(lockPath);
}

} // namespace

SettingsStoreIni::SettingsStoreIni(const QString &folder) : m_folder(folder) {}

SettingsStoreIni::~SettingsStoreIni() = default;

QString SettingsStoreIni::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/cantorix"_s;
}

QSettings &SettingsStoreIni::Open(const QString &application) const
{
    auto it = m_files.find(application);
    if (it != m_files.end())
        return *it->second;

    const QString path = m_folder + u'/' + application + u".ini"_s;
    const QFileInfo info(path);
    // QSettings skips a file it cannot read and would later write over it;
    // such a file is set aside like one that does not parse.
    const bool unreadable = info.exists() && (!info.isFile() || !info.isReadable());
    const bool tooLarge = info.isFile() && info.size() > MaxFileSize;
    std::unique_ptr<QSettings> settings;
    if (!unreadable && !tooLarge) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // QSettings parses a section's lines only when the section is first
        // used; listing every key parses them all, so status() covers the file.
        settings->allKeys();
        if (settings->status() != QSettings::NoError)
            settings.reset();
    }
    if (!settings) {
        setAside(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // Settings are text: no "@Variant(...)" or list forms are ever written, and
    // values read back exactly as written (QSettings quotes and escapes them).
    return *m_files.emplace(application, std::move(settings)).first->second;
}

QString SettingsStoreIni::Read(const QString &application, const QString &section,
                               const QString &key, const QString &Default) const
{
    const QSettings &settings = Open(application);
    const QVariant stored = settings.value(section + u'/' + key);
    if (!stored.isValid())
        return Default;
    // A hand-written "a, b" reads as a list in QSettings' INI form.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(u", "_s);
    return stored.toString();
}

void SettingsStoreIni::Write(const QString &application, const QString &section, const QString &key,
                             const QString &text)
{
    QSettings &settings = Open(application);
    settings.setValue(section + u'/' + key, text);
    removeEmptyLock(settings.fileName());
    settings.sync();
}
