#include "file_type_publisher_xdg.h"

#include "desktop_entry_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How long a cache tool still running at the end may take to finish.
constexpr int ExitGraceMs = 1000;

// The key that marks a desktop entry as written by the player itself.
constexpr QLatin1StringView OwnEntryKey("X-Cantorix-Generated");

enum class WriteResult
{
    Unchanged,
    Written, // or, for the desktop entry, removed
    Failed
};

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Lower case, with every character a desktop file id cannot hold made '-'.
QString DesktopId(const QString &applicationName)
{
    QString id = applicationName.toLower();
    bool hasName = false;
    for (QChar &c : id) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        hasName = hasName || alnum;
        if (!alnum && u != u'-' && u != u'_')
            c = u'-';
    }
    return hasName ? id : QString();
}

// The escapes of a desktop entry's string values.
QString EscapeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u' ' && i == 0)
            out += u"\\s"_s;
        else
            out += c;
    }
    return out;
}

// One word of an Exec line: a literal '%' doubled, and the word quoted when it
// holds one of the characters the desktop would otherwise read as syntax.
QString ExecWord(const QString &word)
{
    static const QString Reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    QString text = word;
    text.replace(u'%', u"%%"_s);
    bool needsQuotes = text.isEmpty();
    for (const QChar c : std::as_const(text))
        needsQuotes = needsQuotes || Reserved.contains(c);
    if (!needsQuotes)
        return text;
    QString quoted = u"\""_s;
    for (const QChar c : std::as_const(text)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

QString ExecLine(const FileTypeRecord &record)
{
    QStringList words;
    // GLib looks the program up before it turns %% back into %, and then
    // finds nothing; started through env, such a path is a plain argument.
    if (record.ProgramPath.contains(u'%'))
        words += u"env"_s;
    words += ExecWord(record.ProgramPath);
    for (const QString &argument : QProcess::splitCommand(record.Switches))
        words += ExecWord(argument);
    // Several files at once, as file managers hand over a selection.
    words += u"%F"_s;
    return words.join(u' ');
}

QByteArray DesktopEntry(const FileTypeRecord &record, const QString &id)
{
    QString text = u"# Written by the player at every start. Without the X-Cantorix-Generated\n"_s
                   u"# key the player leaves this file alone.\n"_s
                   u"[Desktop Entry]\n"_s
                   u"Type=Application\n"_s
                   u"Name="_s +
                   EscapeValue(record.ApplicationName) + u"\nGenericName=Audio Playlist Player\n"_s;
    if (!record.VerbCaption.trimmed().isEmpty())
        text += u"Comment="_s + EscapeValue(record.VerbCaption) + u'\n';
    text += u"Exec="_s + EscapeValue(ExecLine(record)) + u'\n';
    text += u"Icon="_s + id + u'\n';
    text += u"Terminal=false\n"_s
            u"Categories=AudioVideo;Audio;Player;\n"_s
            u"MimeType="_s +
            record.MimeType + u";\n"_s;
    text += QString(OwnEntryKey) + u"=true\n"_s;
    return text.toUtf8();
}

// Removes the user's entry when the player wrote it; a file of the user's own
// (without the mark) stays.
WriteResult RemoveOwnEntry(const QString &path)
{
    if (!QFileInfo::exists(path))
        return WriteResult::Unchanged;
    if (!DesktopEntryReader::IsTrue(DesktopEntryReader::Keys(DesktopEntryReader::ReadEntry(path))
                                        .value(QString(OwnEntryKey))))
        return WriteResult::Unchanged;
    return QFile::remove(path) ? WriteResult::Written : WriteResult::Failed;
}

QByteArray MimePackage(const FileTypeRecord &record)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(u"http://www.freedesktop.org/standards/shared-mime-info"_s);
    xml.writeStartElement(u"mime-info"_s);
    xml.writeStartElement(u"mime-type"_s);
    xml.writeAttribute(u"type"_s, record.MimeType);
    const QString description = record.TypeDescription.trimmed().isEmpty() ? record.ApplicationName
                                                                           : record.TypeDescription;
    xml.writeTextElement(u"comment"_s, description);
    xml.writeEmptyElement(u"sub-class-of"_s);
    xml.writeAttribute(u"type"_s, u"text/plain"_s);
    xml.writeEmptyElement(u"glob"_s);
    xml.writeAttribute(u"pattern"_s, u'*' + record.Extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

WriteResult WriteIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return WriteResult::Unchanged;
    current.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteResult::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return WriteResult::Failed;
    return WriteResult::Written;
}

// A cache the tool must build again: after a change, or when it is missing or
// older than the file (an earlier run that failed or was cut short).
bool CacheStale(WriteResult written, const QString &cache, const QString &file)
{
    if (written == WriteResult::Written)
        return true;
    const QFileInfo cacheInfo(cache);
    return !cacheInfo.exists() || cacheInfo.lastModified() < QFileInfo(file).lastModified();
}

// type/subtype, each a letter or digit followed by letters, digits and
// !#$&^_.+- (the characters a MIME type's names may hold). Written out: a
// regular expression here would load its compiler at every start.
bool IsMimeType(QStringView text)
{
    const auto isName = [](QStringView name) {
        if (name.isEmpty() || !(name.front().isLetterOrNumber() && name.front().unicode() < 128))
            return false;
        for (const QChar c : name) {
            const bool plain =
                (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
            if (!plain && !QStringView(u"!#$&^_.+-").contains(c))
                return false;
        }
        return true;
    };
    const qsizetype slash = text.indexOf(u'/');
    return slash > 0 && isName(text.first(slash)) && isName(text.sliced(slash + 1));
}

bool Acceptable(const FileTypeRecord &record)
{
    return !record.ProgramPath.isEmpty() && !record.ProgramPath.contains(u'=') &&
           !HasControlCharacter(record.ProgramPath) && !HasControlCharacter(record.Switches) &&
           record.Extension.size() > 1 && record.Extension.startsWith(u'.') &&
           !record.Extension.contains(u'/') && !HasControlCharacter(record.Extension) &&
           IsMimeType(record.MimeType) && !DesktopId(record.ApplicationName).isEmpty();
}

} // namespace

FileTypePublisherXdg::FileTypePublisherXdg(const QString &dataHome, const QStringList &toolFolders,
                                           const QStringList &systemDataDirs)
    : m_dataHome(dataHome), m_toolFolders(toolFolders), m_systemDataDirs(systemDataDirs)
{}

FileTypePublisherXdg::~FileTypePublisherXdg()
{
    // QProcess's own destructor kills what still runs.
    for (const std::unique_ptr<QProcess> &tool : m_tools)
        tool->waitForFinished(ExitGraceMs);
}

bool FileTypePublisherXdg::ToolsRunning() const
{
    for (const std::unique_ptr<QProcess> &tool : m_tools) {
        if (tool->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}

QString FileTypePublisherXdg::DefaultDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QStringList FileTypePublisherXdg::DefaultSystemDataDirs()
{
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString home = QDir::cleanPath(DefaultDataHome());
    dirs.removeIf([&home](const QString &dir) { return QDir::cleanPath(dir) == home; });
    return dirs;
}

bool FileTypePublisherXdg::SystemEntryOpens(const QString &id, const FileTypeRecord &record) const
{
    const QString program = QFileInfo(record.ProgramPath).canonicalFilePath();
    const QString home = QDir::cleanPath(m_dataHome);
    for (const QString &dir : m_systemDataDirs) {
        if (QDir::cleanPath(dir) == home)
            continue;
        const QString file = dir + u"/applications/"_s + id + u".desktop"_s;
        if (!QFileInfo(file).isFile())
            continue;
        // The first one found is the one the desktop uses; a hidden one
        // counts as deleted, and hides those after it.
        const QMap<QString, QString> keys =
            DesktopEntryReader::Keys(DesktopEntryReader::ReadEntry(file));
        return !DesktopEntryReader::IsTrue(keys.value(u"Hidden"_s)) && !program.isEmpty() &&
               DesktopEntryReader::ExecProgram(keys.value(u"Exec"_s), m_toolFolders) == program &&
               keys.value(u"MimeType"_s).split(u';').contains(record.MimeType);
    }
    return false;
}

bool FileTypePublisherXdg::Publish(const FileTypeRecord &record)
{
    m_lastStarted.clear();
    if (!Acceptable(record) || m_dataHome.isEmpty())
        return false;
    const QDir home(m_dataHome);
    const QString id = DesktopId(record.ApplicationName);
    const QString applications = home.filePath(u"applications"_s);
    const QString mime = home.filePath(u"mime"_s);
    const QString entryFile = applications + u'/' + id + u".desktop"_s;
    const QString packageFile = mime + u"/packages/"_s + id + u".xml"_s;

    // A user's entry has the same desktop file id as the system's and takes
    // its place in the menus: none is written where a system-wide entry
    // already opens the type with this program, and the player's own from an
    // earlier start goes.
    const bool systemEntry = SystemEntryOpens(id, record);
    const WriteResult entry = systemEntry ? RemoveOwnEntry(entryFile)
                                          : WriteIfChanged(entryFile, DesktopEntry(record, id));
    const WriteResult package = WriteIfChanged(packageFile, MimePackage(record));
    if (entry == WriteResult::Failed || package == WriteResult::Failed)
        return false;

    if (CacheStale(package, mime + u"/mime.cache"_s, packageFile))
        StartTool(u"update-mime-database"_s, mime);
    const bool entryCacheStale =
        systemEntry ? entry == WriteResult::Written
                    : CacheStale(entry, applications + u"/mimeinfo.cache"_s, entryFile);
    if (entryCacheStale)
        StartTool(u"update-desktop-database"_s, applications);
    return true;
}

bool FileTypePublisherXdg::StartTool(const QString &name, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(name, m_toolFolders);
    if (program.isEmpty())
        return false;
    std::erase_if(m_tools, [](const std::unique_ptr<QProcess> &tool) {
        return tool->state() == QProcess::NotRunning;
    });
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({folder});
    // Nobody reads them, and their notes mean nothing to the player's user.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (process->state() == QProcess::NotRunning)
        return false;
    m_tools.push_back(std::move(process));
    m_lastStarted += name;
    return true;
}
