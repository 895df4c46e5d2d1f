#include "file_registry.h"

#include "registry_text.h"
#include "registry_tree.h"

#include "playlist/playlist_text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using namespace RegistryFiles;

namespace {

// ---- Roots --------------------------------------------------------------------

constexpr std::array<std::pair<unsigned, const char16_t *>, 3> Roots = {{
    {RegistryRoot::ClassesRoot, u"HKEY_CLASSES_ROOT"},
    {RegistryRoot::LocalMachine, u"HKEY_LOCAL_MACHINE"},
    {RegistryRoot::CurrentUser, u"HKEY_CURRENT_USER"},
}};

int rootIndex(unsigned root)
{
    for (std::size_t i = 0; i < Roots.size(); ++i) {
        if (Roots[i].first == root)
            return int(i);
    }
    return -1;
}

QString rootName(int index)
{
    return QString::fromUtf16(Roots[std::size_t(index)].second);
}

// The real files hold a few kilobytes; anything this large is not one of
// them and is never read into memory.
constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;

bool tooLarge(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > MaxFileSize;
}

// The whole content of a file: empty when there is no file, nothing when it
// exists but cannot be read (such a file is left alone, never overwritten).
std::optional<QByteArray> readIfPresent(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Writes bytes to path at once: a temporary file in the same folder, flushed
// to disk, then renamed over path.
bool writeAtomically(const QString &folder, const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Moves a file that does not parse aside as <path>.bad, replacing an older one.
void setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(path + u".bad"_s);
    std::rename(from.constData(), to.constData());
}

// ---- win.ini ----------------------------------------------------------------

// The section name of a header line "[name]" (trimmed); nothing for other lines.
std::optional<QString> sectionOf(const QString &line)
{
    const QStringView text = trimmed(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed(text.sliced(1, close - 1)).toString();
}

// The entry name of a line "entry=value" (trimmed); nothing for other lines.
std::optional<QString> entryOf(const QString &line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QStringView name = trimmed(QStringView(line).first(equals));
    if (name.isEmpty() || name.startsWith(u';'))
        return std::nullopt;
    return name.toString();
}

} // namespace

// ---- FileRegistry -------------------------------------------------------------

struct FileRegistry::Impl
{
    QString Folder;
    std::array<std::optional<Key>, Roots.size()> Cache;

    QString filePath(int index) const { return Folder + u'/' + rootName(index) + u".reg"_s; }

    // The root's tree, read when first needed; nullptr when its file exists
    // but cannot be read (not cached: it is tried again next time).
    Key *root(int index)
    {
        std::optional<Key> &cached = Cache[std::size_t(index)];
        if (cached)
            return &*cached;
        Key loaded;
        loaded.Name = rootName(index);
        loaded.Folded = fold(loaded.Name);
        const QString path = filePath(index);
        if (tooLarge(path)) {
            setAside(path);
            cached = std::move(loaded);
            return &*cached;
        }
        const std::optional<QByteArray> bytes = readIfPresent(path);
        if (!bytes)
            return nullptr;
        if (QFileInfo::exists(path)) {
            if (!parse(*bytes, loaded)) {
                setAside(path);
                loaded.Values.clear();
                loaded.Children.clear();
            }
        }
        cached = std::move(loaded);
        return &*cached;
    }

    // Writes a changed copy of a root and, when that succeeds, keeps it.
    bool store(int index, Key &&changed)
    {
        if (!writeAtomically(Folder, filePath(index), serialize(changed)))
            return false;
        Cache[std::size_t(index)] = std::move(changed);
        return true;
    }

    // The key for reading: nullptr when the root is unknown, the path invalid
    // or the key missing. An unreadable root reads as an empty one.
    const Key *find(unsigned root, const QString &keyPath)
    {
        const int index = rootIndex(root);
        const std::optional<QStringList> levels = splitPath(keyPath);
        if (index < 0 || !levels)
            return nullptr;
        Key *tree = this->root(index);
        if (!tree) {
            static Key empty;
            return levels->isEmpty() ? &empty : nullptr;
        }
        return findKey(*tree, *levels);
    }
};

FileRegistry::FileRegistry(const QString &folder) : d(std::make_unique<Impl>())
{
    d->Folder = folder;
}

FileRegistry::~FileRegistry() = default;

QString FileRegistry::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/cantorix/registry"_s;
}

bool FileRegistry::KeyExists(unsigned root, const QString &keyPath) const
{
    return d->find(root, keyPath) != nullptr;
}

bool FileRegistry::CreateKey(unsigned root, const QString &keyPath)
{
    const int index = rootIndex(root);
    const std::optional<QStringList> levels = splitPath(keyPath);
    if (index < 0 || !levels)
        return false;
    Key *tree = d->root(index);
    if (!tree)
        return false;
    if (findKey(*tree, *levels))
        return true;
    Key changed = *tree;
    makeKey(changed, *levels);
    return d->store(index, std::move(changed));
}

std::optional<QString> FileRegistry::ReadString(unsigned root, const QString &keyPath,
                                                const QString &valueName) const
{
    const Key *key = d->find(root, keyPath);
    if (!key)
        return std::nullopt;
    const QString folded = fold(valueName);
    for (const Value &value : key->Values) {
        if (value.Folded == folded)
            return value.IsString ? std::optional<QString>(upToNul(value.Data)) : std::nullopt;
    }
    return std::nullopt;
}

bool FileRegistry::WriteString(unsigned root, const QString &keyPath, const QString &valueName,
                               const QString &text)
{
    const int index = rootIndex(root);
    const std::optional<QStringList> levels = splitPath(keyPath);
    if (index < 0 || !levels || valueName.contains(QChar(0)))
        return false;
    Key *tree = d->root(index);
    if (!tree)
        return false;
    const QString stored = upToNul(text);
    if (Key *key = findKey(*tree, *levels)) {
        const Value *value = findValue(*key, valueName);
        if (value && value->IsString && value->Data == stored)
            return true;
    }
    Key changed = *tree;
    setValue(makeKey(changed, *levels), valueName, true, stored);
    return d->store(index, std::move(changed));
}

bool FileRegistry::DeleteValue(unsigned root, const QString &keyPath, const QString &valueName)
{
    const int index = rootIndex(root);
    const std::optional<QStringList> levels = splitPath(keyPath);
    if (index < 0 || !levels)
        return false;
    Key *tree = d->root(index);
    if (!tree)
        return false;
    Key *key = findKey(*tree, *levels);
    if (!key || !findValue(*key, valueName))
        return false;
    Key changed = *tree;
    Key *target = findKey(changed, *levels);
    const QString folded = fold(valueName);
    std::erase_if(target->Values, [&](const Value &value) { return value.Folded == folded; });
    return d->store(index, std::move(changed));
}

bool FileRegistry::DeleteKey(unsigned root, const QString &keyPath)
{
    const int index = rootIndex(root);
    const std::optional<QStringList> levels = splitPath(keyPath);
    if (index < 0 || !levels || levels->isEmpty())
        return false;
    Key *tree = d->root(index);
    if (!tree)
        return false;
    const Key *key = findKey(*tree, *levels);
    if (!key || !key->Children.empty())
        return false;
    Key changed = *tree;
    Key *parent = findKey(changed, levels->first(levels->size() - 1));
    const QString folded = fold(levels->last());
    std::erase_if(parent->Children, [&](const Key &child) { return child.Folded == folded; });
    return d->store(index, std::move(changed));
}

std::optional<QStringList> FileRegistry::SubKeys(unsigned root, const QString &keyPath) const
{
    const Key *key = d->find(root, keyPath);
    if (!key)
        return std::nullopt;
    QStringList names;
    names.reserve(qsizetype(key->Children.size()));
    for (const Key &child : key->Children)
        names += child.Name;
    return names;
}

bool FileRegistry::WriteProfileString(const QString &section, const QString &entry,
                                      const std::optional<QString> &value)
{
    const QString sectionName = trimmed(section).toString();
    const QString entryName = trimmed(entry).toString();
    if (sectionName.isEmpty() || entryName.isEmpty() || hasBadCharacter(section) ||
        hasBadCharacter(entry) || section.contains(u']') || entry.contains(u'=') ||
        entryName.startsWith(u'[') || entryName.startsWith(u';'))
        return false;
    const std::optional<QString> text = value ? std::optional<QString>(upToNul(*value)) : value;
    if (text && (text->contains(u'\r') || text->contains(u'\n')))
        return false;

    const QString path = d->Folder + u"/win.ini"_s;
    QStringList lines;
    const std::optional<QByteArray> bytes = readIfPresent(path);
    if (!bytes)
        return false;
    if (!bytes->isEmpty()) {
        lines = splitLines(*bytes);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // what follows the last line end
    }

    const QString sectionFolded = fold(sectionName);
    const QString entryFolded = fold(entryName);
    const QString newLine = text ? entryName + u'=' + *text : QString();
    bool found = false;      // the section exists
    qsizetype insertAt = -1; // after the section's last line that is not blank
    bool changed = false;
    bool done = false; // the entry holds the value
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<QString> name = sectionOf(lines[i])) {
            inSection = fold(*name) == sectionFolded;
            if (inSection && !found) {
                found = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        const std::optional<QString> name = entryOf(lines[i]);
        if (name && fold(*name) == entryFolded) {
            if (!text) {
                lines.removeAt(i--);
                changed = true;
                continue;
            }
            if (!done) {
                if (lines[i] != newLine) {
                    lines[i] = newLine;
                    changed = true;
                }
                done = true;
            }
        }
        if (!done && !trimmed(lines[i]).isEmpty())
            insertAt = i + 1;
    }
    if (text && !done) {
        if (!found) {
            if (!lines.isEmpty() && !trimmed(lines.last()).isEmpty())
                lines += QString();
            lines += u'[' + sectionName + u']';
            insertAt = lines.size();
        }
        lines.insert(insertAt, newLine);
        changed = true;
    }
    if (!changed)
        return true;
    return writeAtomically(d->Folder, path, (lines.join(u'\n') + u'\n').toUtf8());
}
