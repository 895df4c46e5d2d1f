#include "playlist/xspf_playlist.h"

#include "playlist/xml_text_feed.h"

#include <QXmlStreamReader>

namespace XspfPlaylist {

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    QXmlStreamReader xml;
    QString storage;
    QString location;
    int depth = 0;
    int extensionDepth = -1; // the depth of the <extension> we are in, or -1
    int trackDepth = -1;     // the depth of the <track> we are in, or -1
    bool located = false;    // that track's location was taken
    bool inLocation = false; // inside the location being taken
    XmlTextFeed::Read(Device, xml, [&](QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // What an application keeps in an extension is its own business,
            // tracks and locations in it included.
            if (extensionDepth >= 0)
                break;
            if (xml.name() == u"extension") {
                extensionDepth = depth;
            } else if (trackDepth < 0 && xml.name() == u"track") {
                trackDepth = depth;
                located = false;
            } else if (depth == trackDepth + 1 && !located && xml.name() == u"location") {
                inLocation = true;
                location.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (inLocation && depth == trackDepth + 1)
                location += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (inLocation && depth == trackDepth + 1) {
                inLocation = false;
                located = true;
                // A URI never holds a blank; some writers put plain paths
                // into locations, whose '%' then means itself.
                const auto form = location.trimmed().contains(u' ')
                                      ? PlaylistEntry::Form::Path
                                      : PlaylistEntry::Form::UriReference;
                const QStringView entry = PlaylistEntry::Resolve(location, Folder, storage, form);
                if (!entry.isEmpty())
                    EachEntry(entry);
            }
            if (depth == trackDepth)
                trackDepth = -1;
            if (depth == extensionDepth)
                extensionDepth = -1;
            --depth;
            break;
        default:
            break;
        }
        return true;
    });
}

} // namespace XspfPlaylist
