#include "playlist/playlist_entry.h"

#include "playlist/playlist_text.h"

#include <QDir>
#include <QUrl>

#include <utility>

namespace PlaylistEntry {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "C:" followed by a separator: an absolute Windows path.
bool IsDriveAbsolute(QStringView text)
{
    return text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == u':' &&
           (text[2] == u'\\' || text[2] == u'/');
}

bool IsAbsolute(QStringView text)
{
    return text.startsWith(u'/') || text.startsWith(u'\\') || IsDriveAbsolute(text);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded to bytes, the bytes read as a playlist line is. A '%'
// without two hex digits after it is kept as it is (QByteArray's own decoder
// would turn "%zz" into a byte).
// %XX escapes of UTF-8 text decoded, the bytes read as a playlist line is,
// into text; bytes is a buffer to reuse.
void PercentDecodedUtf8(QByteArrayView utf8, QByteArray &bytes, QString &text)
{
    const char *in = utf8.data();
    const qsizetype size = utf8.size();
    bytes.resize(size);
    char *out = bytes.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] == '%' && i + 2 < size) {
            const int high = HexValue(in[i + 1]);
            const int low = high >= 0 ? HexValue(in[i + 2]) : -1;
            if (low >= 0) {
                *out++ = char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        *out++ = in[i];
    }
    bytes.truncate(out - bytes.constData());
    PlaylistText::DecodeLine(bytes, text);
}

QString PercentDecoded(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    QByteArray bytes;
    QString decoded;
    PercentDecodedUtf8(text.toUtf8(), bytes, decoded);
    return decoded;
}

// "/C:/Music" is how a file URI carries a Windows path.
QString WithoutSlashBeforeDrive(QString path)
{
    if (path.size() >= 3 && path[0] == u'/' && IsDriveAbsolute(QStringView(path).mid(1)))
        path.remove(0, 1);
    return path;
}

bool StartsWithFileScheme(QStringView text)
{
    return text.size() >= 5 && text.first(5).compare(u"file:", Qt::CaseInsensitive) == 0;
}

// The local path of a file URI, or the empty text when it names none here.
QString LocalPathOf(QStringView uri)
{
    // The common form, file:///path without query or fragment, needs no
    // parser: everything after "file://" is the path, percent-encoded.
    const QStringView rest = uri.mid(7);
    if (rest.startsWith(u'/') && uri.mid(4, 3) == u"://" && !rest.contains(u'?') &&
        !rest.contains(u'#'))
        return WithoutSlashBeforeDrive(PercentDecoded(rest));

    const QUrl url(uri.toString(), QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return QString();
    QString path = WithoutSlashBeforeDrive(PercentDecoded(url.path(QUrl::FullyEncoded)));
    // "file:Music/a.mp3" or "file:\\x" names no file of any folder: it stays
    // a URI.
    return path.startsWith(u'/') || IsDriveAbsolute(path) ? path : QString();
}

// A relative path joined to the playlist's folder. Windows players write
// relative paths with '\' ("..\Music\x.mp3"); such a path names the same
// file here only with '/'.
QStringView Joined(const QString &folder, QString relative, QString &storage)
{
    relative.replace(u'\\', u'/');
    storage = QDir::cleanPath(folder + u'/' + relative);
    return storage;
}

} // namespace

bool HasUriScheme(QStringView Text)
{
    if (Text.isEmpty() || !IsAsciiLetter(Text[0]))
        return false;
    for (qsizetype i = 1; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u':')
            return i >= 2;
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

namespace {

QStringView ResolveText(QStringView Text, const QString &PlaylistFolder, QString &Storage,
                        Form TextForm)
{
    const QStringView text = Text.trimmed();
    // A lone surrogate (a UTF-16 playlist with broken text) names no file.
    if (text.isEmpty() || !text.isValidUtf16())
        return {};
    if (HasUriScheme(text)) {
        if (StartsWithFileScheme(text)) {
            QString local = LocalPathOf(text);
            if (!local.isEmpty()) {
                Storage = std::move(local);
                return Storage;
            }
        }
        return text;
    }
    if (TextForm == Form::UriReference && text.contains(u'%')) {
        QString path = PercentDecoded(text);
        if (IsAbsolute(path)) {
            Storage = std::move(path);
            return Storage;
        }
        return Joined(PlaylistFolder, std::move(path), Storage);
    }
    if (IsAbsolute(text))
        return text;
    return Joined(PlaylistFolder, text.toString(), Storage);
}

} // namespace

QStringView Resolve(QStringView Text, const QString &PlaylistFolder, QString &Storage,
                    Form TextForm)
{
    const QStringView entry = ResolveText(Text, PlaylistFolder, Storage, TextForm);
    // No playlist can hold a line break inside an entry: one that came in
    // through an escape (%0A, &#10;) would be saved as two.
    if (entry.contains(u'\n') || entry.contains(u'\r'))
        return {};
    return entry;
}

std::optional<QStringView> ResolveFileUri(QByteArrayView Utf8, QString &Storage)
{
    // What Resolve does for such a text: it is trimmed as it stands (it
    // starts with 'f' and ends in a character that is no blank), it has a
    // scheme, "file", and LocalPathOf's common form takes it.
    if (Utf8.size() < 8 ||
        QByteArrayView(Utf8.first(4)).compare("file", Qt::CaseInsensitive) != 0 ||
        Utf8.sliced(4, 4) != QByteArrayView(":///"))
        return std::nullopt;
    const uchar last = uchar(Utf8.back());
    if (last <= ' ' || last >= 0x80 || Utf8.contains('?') || Utf8.contains('#'))
        return std::nullopt;
    const QByteArrayView rest = Utf8.sliced(7);
    if (rest.contains('%')) {
        thread_local QByteArray bytes;
        PercentDecodedUtf8(rest, bytes, Storage);
    } else {
        // rest starts with '/': it has no byte-order mark to lose.
        Storage = QString::fromUtf8(rest);
    }
    if (Storage.size() >= 3 && IsDriveAbsolute(QStringView(Storage).mid(1)))
        Storage.remove(0, 1); // as WithoutSlashBeforeDrive (Storage starts with '/')
    if (Storage.contains(u'\n') || Storage.contains(u'\r'))
        return QStringView();
    return QStringView(Storage);
}

QString Resolved(QStringView Text, const QString &PlaylistFolder, Form TextForm)
{
    QString storage;
    return Resolve(Text, PlaylistFolder, storage, TextForm).toString();
}

bool IsAbsolutePath(QStringView Text)
{
    return IsAbsolute(Text);
}

} // namespace PlaylistEntry
