// The XSPF reader.
//
// Input: one byte whose lowest bit says how the rest is used, whose next two
// pick the playlist's folder and whose top five give the read size of the
// dribbled reading; one byte that says where the file is cut short for the
// reading of a truncated copy (255: not at all); then either the file's
// bytes, or, with the lowest bit set, the choices that build a well-formed
// playlist whose entries are known (see Builder).

#include "fuzz_check.h"
#include "fuzz_playlist_reading.h"
#include "playlist/playlist_entry.h"
#include "playlist/xml_events.h"
#include "playlist/xml_fast_scan.h"
#include "playlist/xspf_playlist.h"
#include "xml_event_log.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>

using namespace FuzzPlaylist;

namespace {

// Builds a well-formed XSPF file from the fuzz input, and knows what each
// track's location says: the text of its first <location> directly inside
// it, whatever the names' namespace prefixes, with the character references,
// CDATA sections, comments, processing instructions and child elements that
// writers and hand edits put there. Decoys that are no track's location are
// mixed in: the playlist's own location, <location> inside a track's
// extension, a track inside an extension, and names in the wrong case.
class Builder
{
public:
    explicit Builder(ByteSource &in) : m_in(in) {}

    QByteArray build()
    {
        if (m_in.coin())
            m_out += "\xEF\xBB\xBF";
        if (m_in.coin())
            m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // No namespace, the right one, a prefix, or a near miss.
        static const char *const roots[] = {
            "<playlist version=\"1\"", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"",
            "<x:playlist version=\"1\" xmlns:x=\"http://xspf.org/ns/0/\"",
            "<playlist xmlns=\"http://xspf.org/ns/0\" version=\"1\""};
        const unsigned root = m_in.below(4);
        m_prefix = root == 2 ? "x:" : "";
        m_out += roots[root];
        m_out += " xmlns:y=\"urn:other\">\n";
        m_out += '<' + m_prefix + "title>";
        text();
        m_out += "</" + m_prefix + "title>\n";
        if (m_in.coin()) {
            decoyLocation(); // the playlist's own location
        }
        const bool list = m_in.coin();
        if (list)
            m_out += '<' + m_prefix + "trackList>\n";
        for (int count = 0; count < 40 && !m_in.empty(); ++count) {
            switch (m_in.below(8)) {
            case 0:
                m_out += "<!-- <track><location>/not/this.mp3</location></track> -->\n";
                break;
            case 1: // XML names have case: these are no tracks
                m_out += '<' + m_prefix + "Track>";
                decoyLocation();
                m_out += "</" + m_prefix + "Track>\n";
                break;
            default:
                track();
                break;
            }
        }
        if (list)
            m_out += "</" + m_prefix + "trackList>";
        m_out += "\n</" + m_prefix + "playlist>\n";
        return m_out;
    }

    // What each track's first location says, in document order.
    const QStringList &locations() const { return m_locations; }

private:
    // A name with the document's prefix, or with another namespace's: names
    // are matched without regard to it.
    QByteArray name(const char *local)
    {
        return (m_in.below(4) == 0 ? QByteArray("y:") : m_prefix) + local;
    }

    void track()
    {
        const QByteArray trackName = name("track");
        m_out += '<' + trackName + (m_in.coin() ? " id=\"t\">" : ">");
        bool located = false;
        const unsigned items = 1 + m_in.below(5);
        for (unsigned i = 0; i < items; ++i) {
            switch (m_in.below(6)) {
            case 0:
            case 1: {
                const QByteArray locationName = name("location");
                m_out += '<' + locationName + '>';
                const QString said = text();
                m_out += "</" + locationName + '>';
                if (!located)
                    m_locations << said;
                located = true;
                break;
            }
            case 2:
                m_out += '<' + m_prefix + "title>";
                text();
                m_out += "</" + m_prefix + "title>";
                break;
            case 3: // an extension holds no location or track of ours
                m_out += '<' + m_prefix + "extension application=\"urn:app\">";
                decoyLocation();
                m_out += "<track>";
                decoyLocation();
                m_out += "</track></" + m_prefix + "extension>";
                break;
            case 4:
                m_out += '<' + m_prefix + "Location>";
                text();
                m_out += "</" + m_prefix + "Location>";
                break;
            default:
                m_out += m_in.coin() ? "\n  " : "<!-- a comment -->";
                break;
            }
        }
        m_out += "</" + trackName + ">\n";
    }

    void decoyLocation()
    {
        m_out += '<' + m_prefix + "location>";
        text();
        m_out += "</" + m_prefix + "location>";
    }

    // Writes a text of a few pieces and returns what it says.
    QString text()
    {
        QString said;
        const unsigned pieces = m_in.below(5);
        for (unsigned piece = 0; piece < pieces; ++piece) {
            switch (m_in.below(8)) {
            case 0: { // CDATA: everything as it stands, but "]]>" and CR
                m_out += "<![CDATA[";
                for (unsigned n = m_in.below(8); n > 0; --n) {
                    char32_t c = someCharacter(m_in);
                    if (c == u'>' || c == u'\r')
                        c = u'_';
                    m_out += toText(c).toUtf8();
                    said += toText(c);
                }
                m_out += "]]>";
                break;
            }
            case 1: // nothing of what is said
                m_out += m_in.coin() ? "<!-- -->" : "<?pi data?>";
                break;
            case 2: // a child element, passed over with what it says
                m_out += "<y:b>not said</y:b>";
                break;
            default:
                for (unsigned n = 1 + m_in.below(12); n > 0; --n) {
                    const char32_t c = someCharacter(m_in);
                    character(c);
                    said += toText(c);
                }
                break;
            }
        }
        return said;
    }

    // One character of a text: as it is where XML lets it stand, or as a
    // reference. XML makes a CR of the text an LF, so CR is a reference.
    void character(char32_t c)
    {
        const unsigned form = m_in.below(4);
        if (c == u'<') {
            m_out += form == 0 ? "&#60;" : "&lt;";
        } else if (c == u'&') {
            m_out += form == 0 ? "&#x26;" : "&amp;";
        } else if (c == u'>') {
            m_out += form == 0 ? "&#62;" : "&gt;"; // never "]]>"
        } else if (c == u'"' && form == 1) {
            m_out += "&quot;";
        } else if (c == u'\'' && form == 1) {
            m_out += "&apos;";
        } else if (c == u'\r' || form == 2) {
            m_out += "&#" + QByteArray::number(uint(c)) + ';';
        } else if (form == 3) {
            m_out += "&#x" + QByteArray::number(uint(c), 16) + ';';
        } else {
            m_out += toText(c).toUtf8();
        }
    }

    ByteSource &m_in;
    QByteArray m_out;
    QByteArray m_prefix;
    QStringList m_locations;
};

// Where to cut Bytes short, from a choice of 0 to 255 (255: not at all).
// A line is decoded as a whole, as UTF-8 when it is valid UTF-8 and else as
// Windows-1252: a cut that turns the rest of its line from one into the
// other would change the text before it too, and is moved back to the start
// of the line.
qsizetype cutPoint(QByteArrayView bytes, uint8_t choice)
{
    const qsizetype cut = bytes.size() * choice / 255;
    if (cut == bytes.size() || cut == 0)
        return cut;
    const qsizetype lineStart = bytes.lastIndexOf('\n', cut - 1) + 1;
    qsizetype lineEnd = bytes.indexOf('\n', cut);
    if (lineEnd < 0)
        lineEnd = bytes.size();
    const bool wholeLineUtf8 = bytes.sliced(lineStart, lineEnd - lineStart).isValidUtf8();
    const bool keptUtf8 = bytes.sliced(lineStart, cut - lineStart).isValidUtf8();
    return wholeLineUtf8 == keptUtf8 ? cut : lineStart;
}

using Log = XmlEventLog;

// The entries of Bytes read by expat alone.
QStringList readByExpat(const QString &folder, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList entries;
    XspfPlaylist::ReadWith(
        buffer, folder, [&entries](QStringView entry) { entries << entry.toString(); },
        XspfPlaylist::Reader::Expat);
    return entries;
}

// The quick reader accepts only documents expat reads whole, and hands
// over what expat hands over.
void compareReaders(const QByteArray &bytes)
{
    Log quick;
    if (!XmlFastScan::Read(bytes, quick))
        return;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Log expat;
    check(XmlEvents::Read(buffer, expat), "the quick reader accepts only well-formed XML");
    check(quick.lines == expat.lines, "the quick reader hands over what expat does");
}

bool startsWith(const QStringList &list, const QStringList &head)
{
    return head.size() <= list.size() && list.first(head.size()) == head;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const uint8_t cut = data[1];
    const QString path = playlistPath((control >> 1) & 3, "mix.xspf");
    const QString folder = QFileInfo(path).absolutePath();

    QByteArray bytes;
    QStringList expected;
    const bool built = (control & 1) != 0;
    if (built) {
        ByteSource in(data + 2, size - 2);
        Builder builder(in);
        bytes = builder.build();
        for (const QString &location : builder.locations()) {
            // A location with a blank is a plain path, anything else a URI.
            const auto form = location.trimmed().contains(u' ') ? PlaylistEntry::Form::Path
                                                                : PlaylistEntry::Form::UriReference;
            const QString entry = PlaylistEntry::Resolved(location, folder, form);
            if (!entry.isEmpty())
                expected << entry;
        }
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    }

    const QStringList entries = read(path, bytes);
    check(readByExpat(folder, bytes) == entries, "expat alone gives the same entries");
    compareReaders(bytes);
    if (built)
        check(entries == expected, "a well-formed file gives each track's first location");
    check(read(path, bytes) == entries, "the same bytes give the same entries");
    check(read(path, bytes, Delivery::Dribble, dribbleStep(control >> 3)) == entries,
          "reading a few bytes at a time gives the same entries");

    // Reading stops at the first fault and keeps what came before it: a
    // file cut short gives the first entries of the whole file, or all.
    const QByteArray shortened = bytes.first(cutPoint(bytes, cut));
    check(startsWith(entries, read(path, shortened)),
          "a file cut short gives the entries of the whole file up to the cut");
    return 0;
}
