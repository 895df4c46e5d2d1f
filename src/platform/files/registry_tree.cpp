#include "registry_tree.h"

#include <algorithm>
#include <utility>

namespace RegistryFiles {

QString fold(const QString &name)
{
    return name.toCaseFolded();
}

Key *findChild(Key &key, const QString &folded)
{
    auto it = std::lower_bound(key.Children.begin(), key.Children.end(), folded,
                               [](const Key &k, const QString &f) { return k.Folded < f; });
    return it != key.Children.end() && it->Folded == folded ? &*it : nullptr;
}

// The child named name, created when missing.
Key &childOf(Key &key, const QString &name)
{
    const QString folded = fold(name);
    auto it = std::lower_bound(key.Children.begin(), key.Children.end(), folded,
                               [](const Key &k, const QString &f) { return k.Folded < f; });
    if (it != key.Children.end() && it->Folded == folded)
        return *it;
    Key child;
    child.Name = name;
    child.Folded = folded;
    return *key.Children.insert(it, std::move(child));
}

Key *findKey(Key &root, const QStringList &levels)
{
    Key *key = &root;
    for (const QString &level : levels) {
        key = findChild(*key, fold(level));
        if (!key)
            return nullptr;
    }
    return key;
}

Key &makeKey(Key &root, const QStringList &levels)
{
    Key *key = &root;
    for (const QString &level : levels)
        key = &childOf(*key, level);
    return *key;
}

Value *findValue(Key &key, const QString &name)
{
    const QString folded = fold(name);
    for (Value &value : key.Values) {
        if (value.Folded == folded)
            return &value;
    }
    return nullptr;
}

void setValue(Key &key, const QString &name, bool isString, const QString &data)
{
    if (Value *value = findValue(key, name)) {
        value->IsString = isString;
        value->Data = data;
        return;
    }
    key.Values.push_back(Value{name, fold(name), isString, data});
}

bool hasBadCharacter(const QString &name)
{
    return name.contains(QChar(0)) || name.contains(u'\r') || name.contains(u'\n');
}

// The levels of a key path; nothing when the path is invalid (an empty level,
// or a level holding code 0, CR or LF). The empty path is the root: no levels.
std::optional<QStringList> splitPath(const QString &path)
{
    if (path.isEmpty())
        return QStringList();
    QStringList levels = path.split(u'\\');
    for (const QString &level : levels) {
        if (level.isEmpty() || hasBadCharacter(level))
            return std::nullopt;
    }
    return levels;
}

QString upToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace RegistryFiles
