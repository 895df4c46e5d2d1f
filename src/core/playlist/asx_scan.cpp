#include "playlist/asx_scan.h"

#include "playlist/playlist_text.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace AsxScan {

namespace {

constexpr qsizetype MaxTagBytes = qsizetype(64) * 1024;
constexpr qint64 ChunkSize = qint64(64) * 1024;
// Where a reference's ';' is looked for: far enough for one written with
// leading zeros ("&#x0001F600;"), near enough never to search a long text.
constexpr qsizetype MaxReferenceLength = 32;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool SameWord(QByteArrayView bytes, const char *word)
{
    const auto length = static_cast<qsizetype>(std::strlen(word));
    return bytes.size() == length && qstrnicmp(bytes.data(), word, size_t(length)) == 0;
}

// The href of a ref tag's bytes (what lies between '<' and '>'), or nothing.
void TakeTag(QByteArrayView tag, const std::function<void(QStringView)> &eachHref)
{
    const qsizetype size = tag.size();
    qsizetype i = 0;
    while (i < size && IsBlank(tag[i]))
        ++i;
    const qsizetype nameStart = i;
    while (i < size && !IsBlank(tag[i]) && tag[i] != '/')
        ++i;
    if (!SameWord(tag.sliced(nameStart, i - nameStart), "ref"))
        return;

    while (i < size) {
        while (i < size && (IsBlank(tag[i]) || tag[i] == '/'))
            ++i;
        const qsizetype attributeStart = i;
        while (i < size && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const QByteArrayView attribute = tag.sliced(attributeStart, i - attributeStart);
        while (i < size && IsBlank(tag[i]))
            ++i;
        if (i >= size || tag[i] != '=')
            continue;
        ++i;
        while (i < size && IsBlank(tag[i]))
            ++i;
        QByteArrayView value;
        if (i < size && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i++];
            const qsizetype start = i;
            while (i < size && tag[i] != quote)
                ++i;
            value = tag.sliced(start, i - start);
            if (i < size)
                ++i;
        } else {
            const qsizetype start = i;
            while (i < size && !IsBlank(tag[i]))
                ++i;
            value = tag.sliced(start, i - start);
            // <ref href=x.wma/>: the slash closes the tag.
            if (i == size && value.endsWith('/'))
                value.chop(1);
        }
        if (SameWord(attribute, "href")) {
            eachHref(DecodeReferences(PlaylistText::DecodeLine(value)));
            return;
        }
    }
}

// A comment's "tag" runs to "-->", not to its first '>'.
bool InsideComment(const QByteArray &tag)
{
    return tag.startsWith("!--") && !(tag.size() >= 5 && tag.endsWith("--"));
}

} // namespace

void Scan(QIODevice &Device, const std::function<void(QStringView)> &EachHref)
{
    enum class State
    {
        Text,
        Tag,
        SkipTag // a tag too long to keep: passed over to its '>'
    };
    State state = State::Text;
    QByteArray tag;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = Device.read(chunk.data(), ChunkSize);
        if (got <= 0)
            return; // an unclosed tag at the end is no tag
        const char *data = chunk.constData();
        const auto size = static_cast<qsizetype>(got);
        qsizetype i = 0;
        while (i < size) {
            if (state == State::Text) {
                const void *open = std::memchr(data + i, '<', size_t(size - i));
                if (!open)
                    break;
                i = static_cast<const char *>(open) - data + 1;
                tag.resize(0);
                state = State::Tag;
                continue;
            }
            const void *close = std::memchr(data + i, '>', size_t(size - i));
            const qsizetype end = close ? static_cast<const char *>(close) - data : size;
            if (state == State::Tag) {
                if (tag.size() + (end - i) > MaxTagBytes) {
                    state = State::SkipTag;
                    tag = QByteArray();
                } else {
                    tag.append(data + i, end - i);
                }
            }
            i = end;
            if (!close)
                break;
            ++i; // past the '>'
            if (state == State::Tag && InsideComment(tag)) {
                tag.append('>');
                continue;
            }
            if (state == State::Tag)
                TakeTag(tag, EachHref);
            state = State::Text;
        }
    }
}

QString DecodeReferences(QStringView Text)
{
    if (!Text.contains(u'&'))
        return Text.toString();
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        const QChar c = Text[i];
        const qsizetype semicolon =
            c == u'&' ? Text.mid(i + 1, MaxReferenceLength).indexOf(u';') : -1;
        if (semicolon < 1) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = Text.mid(i + 1, semicolon);
        char32_t code = 0;
        if (name == u"amp") {
            code = u'&';
        } else if (name == u"lt") {
            code = u'<';
        } else if (name == u"gt") {
            code = u'>';
        } else if (name == u"quot") {
            code = u'"';
        } else if (name == u"apos") {
            code = u'\'';
        } else if (name.startsWith(u'#')) {
            const bool hex = name.startsWith(u"#x") || name.startsWith(u"#X");
            bool ok = false;
            const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            const bool digitsOnly =
                !name.mid(hex ? 2 : 1).startsWith(u'+') && !name.mid(hex ? 2 : 1).startsWith(u'-');
            if (ok && digitsOnly && value > 0 && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF))
                code = value;
        }
        if (code == 0) {
            out += c;
            ++i;
            continue;
        }
        // Not QString::fromUcs4, which takes U+FEFF for a byte-order mark
        // and drops it.
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += semicolon + 2;
    }
    return out;
}

} // namespace AsxScan
