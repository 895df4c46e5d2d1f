#include "playlist/asx_playlist.h"

#include "playlist/asx_scan.h"
#include "playlist/ini_playlist.h"
#include "playlist/xml_events.h"

#include <QStringList>

namespace AsxPlaylist {

namespace {

// Names compare without case. ASCII case is enough: no other letter folds
// to one of those of "ref" or "href".
bool SameName(QByteArrayView name, QByteArrayView word)
{
    return name.size() == word.size() &&
           qstrnicmp(name.data(), word.data(), size_t(word.size())) == 0;
}

// Collects the href of each <ref>.
class Refs final : public XmlEvents::Handler
{
public:
    explicit Refs(QStringList &hrefs) : m_hrefs(hrefs) {}

    void StartElement(QByteArrayView name, const XmlEvents::Attributes &attributes) override
    {
        if (!SameName(name, "ref"))
            return;
        const qsizetype count = attributes.Count();
        for (qsizetype i = 0; i < count; ++i) {
            if (SameName(attributes.LocalName(i), "href")) {
                m_hrefs << XmlEvents::Decoded(attributes.Value(i));
                return;
            }
        }
    }
    void EndElement() override {}
    void Text(QByteArrayView) override {}

private:
    QStringList &m_hrefs;
};

// The href values of a well-formed file, or nothing when it is not one.
bool ReadWellFormed(QIODevice &device, QStringList &hrefs)
{
    Refs refs(hrefs);
    return XmlEvents::Read(device, refs);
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
