#include "registry_text.h"

#include "playlist/playlist_text.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace RegistryFiles {

// ---- The text form ----------------------------------------------------------

constexpr QStringView Signature = u"REGEDIT4";
constexpr QStringView Signature5 = u"Windows Registry Editor Version 5.00";

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\n':
            out += u"\\n";
            break;
        default:
            out += ch;
        }
    }
    out += u'"';
    return out;
}

void writeKey(const Key &key, const QString &path, bool isRoot, QString &out)
{
    if (!isRoot || !key.Values.empty()) {
        out += u'[' + path + u"]\n"_s;
        for (const Value &value : key.Values) {
            out += value.Name.isEmpty() ? u"@"_s : quoted(value.Name);
            out += u'=';
            out += value.IsString ? quoted(value.Data) : value.Data;
            out += u'\n';
        }
        out += u'\n';
    }
    for (const Key &child : key.Children)
        writeKey(child, path + u'\\' + child.Name, false, out);
}

QByteArray serialize(const Key &root)
{
    QString out = Signature.toString() + u"\n\n"_s;
    writeKey(root, root.Name, true, out);
    return out.toUtf8();
}

// The file's lines: split at LF, a CR before it dropped, each decoded on its
// own (D15); a UTF-8 byte-order mark at the start dropped.
QStringList splitLines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringList lines;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines += PlaylistText::DecodeLine(line);
        start = end + 1;
    }
    return lines;
}

bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the
// closing quote. Nothing when the quote is not closed.
std::optional<QString> readQuoted(QStringView text, qsizetype &pos)
{
    QString out;
    ++pos;
    while (pos < text.size()) {
        const QChar ch = text[pos];
        if (ch == u'"') {
            ++pos;
            return out;
        }
        if (ch == u'\\' && pos + 1 < text.size()) {
            const QChar next = text[pos + 1];
            pos += 2;
            switch (next.unicode()) {
            case u'\\':
            case u'"':
                out += next;
                break;
            case u'r':
                out += u'\r';
                break;
            case u'n':
                out += u'\n';
                break;
            default:
                out += ch;
                out += next;
            }
            continue;
        }
        out += ch;
        ++pos;
    }
    return std::nullopt;
}

bool isHexDigit(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// "hex:01,02", "hex(7):41,00" or "dword:0000001f" (already joined across
// continuation lines).
bool isOtherValue(QStringView data)
{
    if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const QStringView digits = data.sliced(6);
        return digits.size() == 8 && std::all_of(digits.begin(), digits.end(), isHexDigit);
    }
    if (!data.startsWith(u"hex", Qt::CaseInsensitive))
        return false;
    qsizetype pos = 3;
    if (pos < data.size() && data[pos] == u'(') {
        const qsizetype close = data.indexOf(u')', pos);
        if (close < 0 || close == pos + 1)
            return false;
        for (qsizetype i = pos + 1; i < close; ++i) {
            if (!isHexDigit(data[i]))
                return false;
        }
        pos = close + 1;
    }
    if (pos >= data.size() || data[pos] != u':')
        return false;
    const QStringView bytes = data.sliced(pos + 1);
    if (bytes.isEmpty())
        return true;
    for (const QStringView byte : bytes.split(u',')) {
        const QStringView digits = trimmed(byte);
        if (digits.isEmpty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), isHexDigit))
            return false;
    }
    return true;
}

// Parses a whole file into root (named rootName). False when it does not parse.
bool parse(QByteArrayView bytes, Key &root)
{
    const QStringList lines = splitLines(bytes);
    bool sawSignature = false;
    Key *current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = trimmed(lines[i]);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (!sawSignature) {
            if (line != Signature && line != Signature5)
                return false;
            sawSignature = true;
            continue;
        }

        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 2)
                return false;
            const QStringList levels = line.sliced(1, line.size() - 2).toString().split(u'\\');
            if (levels.first().compare(root.Name, Qt::CaseInsensitive) != 0)
                return false;
            for (qsizetype l = 1; l < levels.size(); ++l) {
                if (levels[l].isEmpty() || hasBadCharacter(levels[l]))
                    return false;
            }
            current = &makeKey(root, levels.mid(1));
            continue;
        }

        if (!current)
            return false;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const std::optional<QString> quotedName = readQuoted(line, pos);
            if (!quotedName || quotedName->isEmpty() || quotedName->contains(QChar(0)))
                return false;
            name = *quotedName;
        } else {
            return false;
        }
        if (pos >= line.size() || line[pos] != u'=')
            return false;
        ++pos;

        if (pos < line.size() && line[pos] == u'"') {
            const std::optional<QString> text = readQuoted(line, pos);
            if (!text || pos != line.size())
                return false;
            setValue(*current, name, true, *text);
            continue;
        }
        QString data = line.sliced(pos).toString();
        while (data.endsWith(u'\\') && i + 1 < lines.size()) {
            data.chop(1);
            data += trimmed(lines[++i]);
        }
        if (!isOtherValue(data))
            return false;
        setValue(*current, name, false, data);
    }
    return true;
}

} // namespace RegistryFiles
