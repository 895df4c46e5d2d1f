// The registry file reader and writer.
//
// Input: a registry file of the root HKEY_CURRENT_USER.

#include "fuzz_check.h"
#include "registry_text.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace RegistryFiles;

namespace {

Key emptyRoot()
{
    Key root;
    root.Name = QStringLiteral("HKEY_CURRENT_USER");
    root.Folded = fold(root.Name);
    return root;
}

bool sameTree(const Key &a, const Key &b)
{
    if (a.Name != b.Name || a.Folded != b.Folded || a.Values.size() != b.Values.size() ||
        a.Children.size() != b.Children.size())
        return false;
    for (std::size_t i = 0; i < a.Values.size(); ++i) {
        const Value &x = a.Values[i];
        const Value &y = b.Values[i];
        if (x.Name != y.Name || x.Folded != y.Folded || x.IsString != y.IsString ||
            x.Data != y.Data)
            return false;
    }
    for (std::size_t i = 0; i < a.Children.size(); ++i) {
        if (!sameTree(a.Children[i], b.Children[i]))
            return false;
    }
    return true;
}

// What every lookup relies on: children sorted and unique by folded name,
// value names unique, every folded name the fold of its name.
void checkShape(const Key &key)
{
    check(key.Folded == fold(key.Name), "a key's folded name");
    for (std::size_t i = 0; i < key.Values.size(); ++i) {
        check(key.Values[i].Folded == fold(key.Values[i].Name), "a value's folded name");
        for (std::size_t j = 0; j < i; ++j)
            check(key.Values[j].Folded != key.Values[i].Folded, "value names are unique");
    }
    for (std::size_t i = 0; i < key.Children.size(); ++i) {
        const Key &child = key.Children[i];
        check(!child.Name.isEmpty() && !hasBadCharacter(child.Name) && !child.Name.contains(u'\\'),
              "a key name that a path can hold");
        if (i > 0)
            check(key.Children[i - 1].Folded < child.Folded, "children sorted and unique");
        checkShape(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Key root = emptyRoot();
    if (!parse(bytes, root))
        return 0;
    checkShape(root);

    // What is written reads back as the same tree, and writes the same bytes.
    const QByteArray written = serialize(root);
    Key reread = emptyRoot();
    check(parse(written, reread), "a written file parses");
    check(sameTree(root, reread), "a written file reads back as the same tree");
    check(serialize(reread) == written, "writing is stable");
    return 0;
}
