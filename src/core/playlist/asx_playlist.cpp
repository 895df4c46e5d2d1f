#include "playlist/asx_playlist.h"

#include "playlist/asx_scan.h"
#include "playlist/ini_playlist.h"
#include "playlist/xml_text_feed.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace AsxPlaylist {

namespace {

// The href values of a well-formed file, or nothing when it is not one.
bool ReadWellFormed(QIODevice &device, QStringList &hrefs)
{
    QXmlStreamReader xml;
    return XmlTextFeed::Read(device, xml, [&](QXmlStreamReader::TokenType token) {
        if (token != QXmlStreamReader::StartElement ||
            xml.name().compare(u"ref", Qt::CaseInsensitive) != 0)
            return true;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (attribute.name().compare(u"href", Qt::CaseInsensitive) == 0) {
                hrefs << attribute.value().toString();
                break;
            }
        }
        return true;
    });
}

} // namespace

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    QString storage;
    const auto take = [&](QStringView href) {
        const QStringView entry = PlaylistEntry::Resolve(href, Folder, storage);
        if (!entry.isEmpty())
            EachEntry(entry);
    };

    // The INI form: "[Reference]", then Ref1=, Ref2= ...
    if (IniPlaylist::BeginsWithGroup(Device)) {
        IniPlaylist::Read(Device, Folder,
                          {QLatin1StringView("Ref"), QLatin1StringView("Reference")}, EachEntry);
        return;
    }
    const qint64 start = Device.pos();
    QStringList hrefs;
    if (ReadWellFormed(Device, hrefs)) {
        for (const QString &href : std::as_const(hrefs))
            take(href);
        return;
    }
    hrefs.clear();
    if (Device.isSequential() || !Device.seek(start))
        return;
    AsxScan::Scan(Device, take);
}

} // namespace AsxPlaylist
