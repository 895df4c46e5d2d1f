#include "playlist/xspf_playlist.h"

#include "playlist/xml_events.h"

#include <QByteArray>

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
            XmlEvents::Decode(m_location, m_text);
            Take(m_text);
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

} // namespace

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    Tracks tracks(Folder, EachEntry);
    XmlEvents::Read(Device, tracks);
}

} // namespace XspfPlaylist
