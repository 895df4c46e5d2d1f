#include "playback/audio_types.h"

#include <array>

namespace AudioTypes {

namespace {

// A type of today: its extension and the MIME types a file manager gives it.
struct ModernType
{
    const char *extension;
    std::array<const char *, 3> mimeTypes;
};

// The types added to every list below, in this order.
constexpr std::array<ModernType, 7> kModernTypes{{
    {".flac", {"audio/flac", nullptr, nullptr}},
    {".ogg", {"audio/ogg", "audio/x-vorbis+ogg", "audio/x-flac+ogg"}},
    {".oga", {"audio/ogg", "audio/x-vorbis+ogg", "audio/x-flac+ogg"}},
    {".opus", {"audio/x-opus+ogg", "audio/ogg", nullptr}},
    {".m4a", {"audio/mp4", nullptr, nullptr}},
    {".aac", {"audio/aac", nullptr, nullptr}},
    {".wv", {"audio/x-wavpack", nullptr, nullptr}},
}};

// What the play routine hands to the media player.
constexpr std::array<const char *, 12> kMediaExtensions{".mp3",  ".mp2",  ".wav",  ".aif",
                                                        ".au",   ".aiff", ".aifc", ".mid",
                                                        ".midi", ".rmi",  ".snd",  ".wma"};

// The Add dialog's audio patterns.
constexpr std::array<const char *, 13> kAddPatterns{"*.mp3", "*.mp2", "*.cda",  "*.asf", "*.wav",
                                                    "*.aif", "*.au",  "*.aiff", "*.mid", "*.midi",
                                                    "*.rmi", "*.snd", "*.wma"};

// The extensions a dropped file may end with.
constexpr std::array<const char *, 13> kDropExtensions{".mp2",  ".mp3",  ".cda", ".wav",  ".aif",
                                                       ".aifc", ".aiff", ".mid", ".midi", ".rmi",
                                                       ".snd",  ".au",   ".wma"};

// A dropped folder's masks; .rmi, .snd and .wma are not among them, so such
// files come in only when dropped one by one.
constexpr std::array<const char *, 10> kFolderMasks{"*.mp2", "*.mp3", "*.cda",  "*.wav", "*.midi",
                                                    "*.mid", "*.aif", "*.aiff", "*.au",  "*.aifc"};

constexpr std::array<const char *, 8> kMediaMimeTypes{
    "audio/mpeg",   "audio/mp2",   "audio/x-wav", "audio/x-aiff",
    "audio/x-aifc", "audio/basic", "audio/midi",  "audio/x-ms-wma"};

template <typename List> bool ListHoldsExtension(const List &extensions, QStringView extension)
{
    for (const char *known : extensions) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

template <typename List> bool PathEndsWithOneOf(const List &extensions, QStringView path)
{
    for (const char *known : extensions) {
        if (path.endsWith(QLatin1String(known), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The old patterns followed by "*<extension>" of every type of today.
template <typename List> QString Patterns(const List &patterns)
{
    QString text;
    for (const char *pattern : patterns) {
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += QLatin1String(pattern);
    }
    for (const ModernType &type : kModernTypes)
        text += QLatin1String(";*") + QLatin1String(type.extension);
    return text;
}

bool IsModernExtension(QStringView extension)
{
    for (const ModernType &type : kModernTypes) {
        if (extension.compare(QLatin1String(type.extension), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsMediaExtension(QStringView extension)
{
    return ListHoldsExtension(kMediaExtensions, extension) || IsModernExtension(extension);
}

QString AddDialogFilter()
{
    return QLatin1String("Audio Files|") + Patterns(kAddPatterns) + QLatin1String("|All Files|*.*");
}

bool IsDropAccepted(QStringView path)
{
    if (PathEndsWithOneOf(kDropExtensions, path))
        return true;
    for (const ModernType &type : kModernTypes) {
        if (path.endsWith(QLatin1String(type.extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString FolderMasks()
{
    return Patterns(kFolderMasks);
}

QStringList MimeTypes()
{
    QStringList types;
    for (const char *type : kMediaMimeTypes)
        types << QLatin1String(type);
    for (const ModernType &type : kModernTypes) {
        for (const char *mime : type.mimeTypes) {
            if (mime && !types.contains(QLatin1String(mime)))
                types << QLatin1String(mime);
        }
    }
    return types;
}

} // namespace AudioTypes
