#include "playlist/xml_events.h"

#include "playlist/xml_text_feed.h"

#include <QStringDecoder>

// expat.h declares the amplification limits only under XML_DTD, with which
// Debian's libexpat is built (it exports them).
#define XML_DTD
#include <expat.h>

#include <cstring>
#include <memory>

namespace XmlEvents {

namespace {

// Between a namespace and a local name in the names expat hands over. No XML
// text can hold it, not even as a character reference.
constexpr char NamespaceSeparator = '\x01';

// How much text each parse takes at first.
constexpr qsizetype FirstPiece = qsizetype(64) * 1024;
// Expat 2.5 parses a token cut between pieces anew with every piece, so a
// token of many pieces (a huge comment or tag) would cost the square of its
// length. A piece that gives no event doubles the next one, up to this
// (which keeps every piece far below expat's int lengths).
constexpr qsizetype LargestPiece = qsizetype(64) * 1024 * 1024;

constexpr float MaximumAmplification = 100.0F;
constexpr unsigned long long AmplificationActivation = 1024ULL * 1024;

QByteArrayView LocalNameOf(const char *name)
{
    const char *separator = std::strrchr(name, NamespaceSeparator);
    return QByteArrayView(separator ? separator + 1 : name);
}

struct Context
{
    Handler &events;
    quint64 count = 0; // events so far
};

void XMLCALL OnStart(void *data, const XML_Char *name, const XML_Char **pairs)
{
    auto *context = static_cast<Context *>(data);
    ++context->count;
    context->events.StartElement(LocalNameOf(name), Attributes(pairs));
}

void XMLCALL OnEnd(void *data, const XML_Char *)
{
    auto *context = static_cast<Context *>(data);
    ++context->count;
    context->events.EndElement();
}

void XMLCALL OnText(void *data, const XML_Char *text, int length)
{
    auto *context = static_cast<Context *>(data);
    ++context->count;
    context->events.Text(QByteArrayView(text, length));
}

struct ParserFree
{
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

void Tell(QString *fault, XML_Parser parser)
{
    if (fault) {
        *fault = QStringLiteral("line %1: %2")
                     .arg(XML_GetCurrentLineNumber(parser))
                     .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))));
    }
}

} // namespace

qsizetype Attributes::Count() const
{
    qsizetype count = 0;
    while (m_pairs[2 * count])
        ++count;
    return count;
}

QByteArrayView Attributes::LocalName(qsizetype Index) const
{
    return LocalNameOf(m_pairs[2 * Index]);
}

QByteArrayView Attributes::Value(qsizetype Index) const
{
    return QByteArrayView(m_pairs[2 * Index + 1]);
}

void Decode(QByteArrayView Utf8, QString &Out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // UTF-16 never takes more units than UTF-8 takes bytes.
    Out.resize(Utf8.size());
    const QChar *end = decoder.appendToBuffer(Out.data(), Utf8);
    Out.truncate(end - Out.constData());
}

QString Decoded(QByteArrayView Utf8)
{
    QString text;
    Decode(Utf8, text);
    return text;
}

bool Read(QIODevice &Device, Handler &Events, QString *Fault)
{
    const std::unique_ptr<XML_ParserStruct, ParserFree> owner(
        XML_ParserCreateNS(nullptr, NamespaceSeparator));
    XML_Parser parser = owner.get();
    if (!parser ||
        !XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, MaximumAmplification) ||
        !XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, AmplificationActivation)) {
        if (Fault)
            *Fault = QStringLiteral("the XML parser could not be set up");
        return false;
    }
    // Parameter entities of the internal subset are expanded, as entities
    // are. Expat reads no input of its own: with no handler for external
    // entities set, no external DTD subset or entity is ever opened.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    Context context{Events};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);

    XmlTextFeed feed(Device);
    qsizetype wanted = FirstPiece;
    bool first = true;
    for (;;) {
        const QByteArrayView piece = feed.Next(wanted);
        if (first) {
            first = false;
            // Text decoded here is UTF-8 whatever the file declares.
            if (feed.TextEncoding() == XmlTextFeed::Encoding::Utf8 &&
                XML_SetEncoding(parser, "UTF-8") != XML_STATUS_OK) {
                Tell(Fault, parser);
                return false;
            }
        }
        const quint64 before = context.count;
        if (XML_Parse(parser, piece.data(), int(piece.size()), feed.AtEnd()) != XML_STATUS_OK) {
            Tell(Fault, parser);
            return false;
        }
        if (feed.AtEnd())
            return true;
        wanted = context.count != before ? FirstPiece : qMin(2 * wanted, LargestPiece);
    }
}

} // namespace XmlEvents
