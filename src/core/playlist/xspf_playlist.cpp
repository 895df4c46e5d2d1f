#include "playlist/xspf_playlist.h"

#include <QXmlStreamReader>

namespace XspfPlaylist {

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    QXmlStreamReader xml(&Device);
    QString storage;
    int depth = 0;
    int trackDepth = -1; // the depth of the <track> we are in, or -1
    bool located = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (trackDepth < 0 && xml.name() == u"track") {
                trackDepth = depth;
                located = false;
            } else if (depth == trackDepth + 1 && !located && xml.name() == u"location") {
                located = true;
                // Reads up to and including the end tag, so the depth is one
                // less again.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
                if (xml.hasError())
                    return; // a location cut short by the fault is no entry
                const QStringView entry = PlaylistEntry::Resolve(text, Folder, storage,
                                                                 PlaylistEntry::Form::UriReference);
                if (!entry.isEmpty())
                    EachEntry(entry);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == trackDepth)
                trackDepth = -1;
            --depth;
            break;
        default:
            break;
        }
    }
}

} // namespace XspfPlaylist
