#pragma once
// XmlEvents: reads a playlist file's XML with libexpat and tells a Handler of
// its elements and their text as they come. The one place the XSPF and ASX
// readers meet the parser.
//
// - Text: as XmlTextFeed hands it over (each line UTF-8 or Windows-1252,
//   or UTF-16 after a byte-order mark). What the handler gets is UTF-8.
// - Names: namespaces are processed, so a prefix that no xmlns binds is a
//   fault, and the handler gets local names: <x:track> and <track> in any
//   namespace both give "track".
// - Entities: those declared in the document's own DTD are expanded; nothing
//   outside the file is ever read (no external DTD subset, no external
//   entity, no parameter entity: a reference to an external entity is
//   passed over). Text that entities make over 100 times as long as the
//   file's bytes read so far is a fault, once past 1 MiB (expat's
//   amplification limit): a "billion laughs" file is refused within
//   milliseconds, never expanded in memory.
// - Faults: reading stops at the first; what came before it was handed over.
//
// Everything runs on the caller's thread, the handler's calls included.

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace XmlEvents {

// The attributes of one start tag, in document order, then those the DTD
// adds; namespace declarations are not among them. Valid during the
// handler's call only.
class Attributes
{
public:
    // Pairs: expat's name, value, name, value, ..., null.
    explicit Attributes(const char *const *Pairs) : m_pairs(Pairs) {}

    qsizetype Count() const;
    // The local name of attribute Index (0 <= Index < Count()).
    QByteArrayView LocalName(qsizetype Index) const;
    // Its value, references expanded, UTF-8.
    QByteArrayView Value(qsizetype Index) const;

private:
    const char *const *m_pairs;
};

class Handler
{
public:
    virtual ~Handler() = default;
    // An element starts; LocalName is its name without prefix or namespace.
    virtual void StartElement(QByteArrayView LocalName, const Attributes &Attributes) = 0;
    // The innermost open element ends.
    virtual void EndElement() = 0;
    // Text of the innermost open element, UTF-8: character data and CDATA
    // sections, references expanded, line ends made LF. One run of text
    // may come in several pieces; comments and processing instructions
    // between pieces are left out.
    virtual void Text(QByteArrayView Utf8) = 0;
};

// Text the handler was given (valid UTF-8) as a string, into Out, whose
// storage is reused. Unlike QString::fromUtf8, it keeps a U+FEFF at the
// start, which is text here, not a byte-order mark.
void Decode(QByteArrayView Utf8, QString &Out);
// The same as a new string.
QString Decoded(QByteArrayView Utf8);

// Reads Device (open) from where it stands to its end, or to its first
// fault, telling Events of what it reads. True only when the whole file is
// well-formed XML: one root element, and after it nothing but blanks,
// comments and processing instructions. However the device hands its bytes
// over, the calls and the answer are the same. On false, Fault (when given)
// says why, with the line; on true it is left empty.
bool Read(QIODevice &Device, Handler &Events, QString *Fault = nullptr);

} // namespace XmlEvents
