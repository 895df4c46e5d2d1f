#include "playlist/xspf_playlist.h"

#include "playlist/mapped_bytes.h"
#include "playlist/xml_events.h"
#include "playlist/xml_fast_scan.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>

#include <algorithm>
#include <limits>
#include <optional>

namespace XspfPlaylist {

namespace {

// Follows the elements and takes each track's first location.
class Tracks final : public XmlEvents::Handler
{
public:
    Tracks(const QString &folder, const PlaylistEntry::Sink &eachEntry)
        : m_folder(folder), m_eachEntry(eachEntry)
    {}

    void StartElement(QByteArrayView name, const XmlEvents::Attributes &) override
    {
        ++m_depth;
        // What an application keeps in an extension is its own business,
        // tracks and locations in it included.
        if (m_extensionDepth >= 0)
            return;
        if (name == QByteArrayView("extension")) {
            m_extensionDepth = m_depth;
        } else if (m_trackDepth < 0 && name == QByteArrayView("track")) {
            m_trackDepth = m_depth;
            m_located = false;
        } else if (m_depth == m_trackDepth + 1 && !m_located &&
                   name == QByteArrayView("location")) {
            m_inLocation = true;
            m_location.resize(0);
        }
    }

    void Text(QByteArrayView text) override
    {
        if (m_inLocation && m_depth == m_trackDepth + 1)
            m_location.append(text);
    }

    void EndElement() override
    {
        if (m_inLocation && m_depth == m_trackDepth + 1) {
            m_inLocation = false;
            m_located = true;
            // Most locations are plain file URIs, taken from their bytes.
            if (const auto entry = PlaylistEntry::ResolveFileUri(m_location, m_storage)) {
                if (!entry->isEmpty())
                    m_eachEntry(*entry);
            } else {
                XmlEvents::Decode(m_location, m_text);
                Take(m_text);
            }
        }
        if (m_depth == m_trackDepth)
            m_trackDepth = -1;
        if (m_depth == m_extensionDepth)
            m_extensionDepth = -1;
        --m_depth;
    }

private:
    void Take(const QString &location)
    {
        // A URI never holds a blank; some writers put plain paths into
        // locations, whose '%' then means itself.
        const auto form = QStringView(location).trimmed().contains(u' ')
                              ? PlaylistEntry::Form::Path
                              : PlaylistEntry::Form::UriReference;
        const QStringView entry = PlaylistEntry::Resolve(location, m_folder, m_storage, form);
        if (!entry.isEmpty())
            m_eachEntry(entry);
    }

    const QString &m_folder;
    const PlaylistEntry::Sink &m_eachEntry;
    QString m_storage;
    QByteArray m_location; // the location being taken, UTF-8
    QString m_text;        // the same as a string
    int m_depth = 0;
    int m_extensionDepth = -1; // the depth of the <extension> we are in, or -1
    int m_trackDepth = -1;     // the depth of the <track> we are in, or -1
    bool m_located = false;    // that track's location was taken
    bool m_inLocation = false; // inside the location being taken
};

// The rest of a device's bytes, read. A file's are read in one call into a
// buffer of its size (growing the buffer step by step costs more than the
// scan).
QByteArray ReadWhole(QIODevice &Device)
{
    QByteArray bytes;
    const auto *asFile = qobject_cast<QFileDevice *>(&Device);
    const qint64 size = asFile && !asFile->isSequential() ? asFile->size() - asFile->pos() : 0;
    if (size > 0 && size < std::numeric_limits<qsizetype>::max() / 2) {
        bytes.resize(qsizetype(size));
        const qint64 got = Device.read(bytes.data(), size);
        bytes.truncate(qsizetype(std::max<qint64>(got, 0)));
    }
    // A device may hand over less than it holds at a time, and a file may
    // have grown since its size was read.
    for (QByteArray more = Device.readAll(); !more.isEmpty(); more = Device.readAll())
        bytes += more;
    return bytes;
}

} // namespace

void ReadWith(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry,
              Reader Which)
{
    if (Which == Reader::Expat) {
        Tracks tracks(Folder, EachEntry);
        XmlEvents::Read(Device, tracks);
        return;
    }
    // The quick reader takes the whole file at once. Up to where it gives
    // up (on what it does not take, or on a fault) it hands over what expat
    // hands over, so expat then reads the file from its start and hands
    // over only the entries after those already handed over.
    // A large file is mapped, which spares copying it (a good part of the
    // time the scan takes).
    auto *asFile = qobject_cast<QFileDevice *>(&Device);
    std::optional<MappedBytes> mapped;
    if (asFile != nullptr)
        mapped.emplace(*asFile);
    QByteArray bytes = mapped && !mapped->Bytes().isEmpty()
                           ? QByteArray::fromRawData(mapped->Bytes().data(), mapped->Bytes().size())
                           : ReadWhole(Device);
    qsizetype handed = 0;
    const PlaylistEntry::Sink count = [&handed, &EachEntry](QStringView entry) {
        ++handed;
        EachEntry(entry);
    };
    {
        Tracks quick(Folder, count);
        if (XmlFastScan::Read(bytes, quick))
            return;
    }
    const PlaylistEntry::Sink rest = [&handed, &EachEntry](QStringView entry) {
        if (handed > 0)
            --handed;
        else
            EachEntry(entry);
    };
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Tracks tracks(Folder, rest);
    XmlEvents::Read(buffer, tracks);
}

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    ReadWith(Device, Folder, EachEntry, Reader::Quickest);
}

} // namespace XspfPlaylist
