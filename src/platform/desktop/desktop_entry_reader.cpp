#include "desktop_entry_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <utility>

using namespace Qt::StringLiterals;

namespace DesktopEntryReader {

namespace {

QString UnescapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += u'\\' + QString(next); // not an escape: kept as written
    }
    return out;
}

bool IsEnvSetting(const QString &word)
{
    const qsizetype equals = word.indexOf(u'=');
    return equals > 0 && !word.startsWith(u'-');
}

} // namespace

QByteArray ReadEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(MaxEntryBytes + 1);
    return bytes.size() > MaxEntryBytes ? QByteArray() : bytes;
}

QMap<QString, QString> Keys(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return {};
    QMap<QString, QString> keys;
    bool inAnyGroup = false;
    bool inGroup = false;
    for (const QStringView rawLine : QStringTokenizer(text, u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3)
                return {};
            inAnyGroup = true;
            // A group given again goes on where it left off.
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inAnyGroup || equals <= 0 || line.left(equals).trimmed().isEmpty())
            return {};
        if (inGroup)
            keys.insert(line.left(equals).trimmed(),
                        UnescapeString(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

bool IsTrue(const QString &value)
{
    return value == u"true" || value == u"1";
}

QStringList ExecWords(const QString &exec)
{
    static const QString Escapable = u"\"`$\\"_s;
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size() && Escapable.contains(exec.at(i + 1)))
                word += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words += std::exchange(word, QString());
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted)
        return {};
    if (inWord)
        words += word;
    for (QString &w : words)
        w.replace(u"%%"_s, u"%"_s);
    return words;
}

QString ExecProgram(const QString &exec, const QStringList &searchPath)
{
    const QStringList words = ExecWords(exec);
    qsizetype at = 0;
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == u"env") {
        at = 1;
        while (at < words.size() && IsEnvSetting(words.at(at)))
            ++at;
        if (at < words.size() && words.at(at).startsWith(u'-'))
            return {};
    }
    if (at >= words.size() || words.at(at).isEmpty())
        return {};
    QString program = words.at(at);
    if (!program.contains(u'/'))
        program = QStandardPaths::findExecutable(program, searchPath);
    else if (QFileInfo(program).isRelative())
        return {};
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

} // namespace DesktopEntryReader
