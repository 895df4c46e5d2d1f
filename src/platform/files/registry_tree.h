#pragma once
// The registry's key tree in memory: keys with named string (and other)
// values and ordered children. Names compare without case and keep the case
// they were first written in.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace RegistryFiles {

struct Value
{
    QString Name;   // as first written; empty: the key's default value
    QString Folded; // Name case-folded, for comparing
    bool IsString = true;
    QString Data; // the string's text; for other types the text after '='
};

struct Key
{
    QString Name; // as first written
    QString Folded;
    std::vector<Value> Values; // in the order first written
    std::vector<Key> Children; // ordered by Folded
};

QString fold(const QString &name);
Key *findChild(Key &key, const QString &folded);
// The child named name, created when missing.
Key &childOf(Key &key, const QString &name);
Key *findKey(Key &root, const QStringList &levels);
Key &makeKey(Key &root, const QStringList &levels);
Value *findValue(Key &key, const QString &name);
void setValue(Key &key, const QString &name, bool isString, const QString &data);
// True for a name holding code 0, CR or LF.
bool hasBadCharacter(const QString &name);
// The levels of a key path; nothing when the path is invalid (an empty level,
// or a level holding code 0, CR or LF). The empty path is the root: no levels.
std::optional<QStringList> splitPath(const QString &path);
// A value's text ends at its first code 0.
QString upToNul(const QString &text);

} // namespace RegistryFiles
