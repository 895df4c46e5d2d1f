#include "midi_soundfont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gst/gst.h>

namespace MidiSoundfont {

namespace {

// fluiddec looks only in $XDG_DATA_DIRS/sounds/sf2 and takes whatever font
// it meets first there. We name a General MIDI font explicitly, so MIDI
// sounds the same on every machine and still plays when XDG_DATA_DIRS does
// not list /usr/share. Debian's default-GM.sf2 is the alternatives link to
// the system's chosen GM font (TimGM6mb, FluidR3, ...).
QString findSoundfont()
{
    QStringList dirs;
    for (const gchar *const *dir = g_get_system_data_dirs(); dir && *dir; ++dir)
        dirs << QFile::decodeName(*dir) + QStringLiteral("/sounds/sf2");
    dirs << QStringLiteral("/usr/share/sounds/sf2") << QStringLiteral("/usr/share/soundfonts")
         << QStringLiteral("/usr/local/share/sounds/sf2")
         << QStringLiteral("/usr/local/share/soundfonts");
    dirs.removeDuplicates();

    const QStringList preferred = {QStringLiteral("default-GM.sf2"),
                                   QStringLiteral("default-GM.sf3"), QStringLiteral("TimGM6mb.sf2"),
                                   QStringLiteral("FluidR3_GM.sf2")};
    for (const QString &name : preferred) {
        for (const QString &dir : dirs) {
            const QFileInfo font(dir + u'/' + name);
            if (font.isFile() && font.isReadable())
                return font.absoluteFilePath();
        }
    }
    for (const QString &dir : dirs) {
        const QFileInfoList fonts =
            QDir(dir).entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.sf3")},
                                    QDir::Files | QDir::Readable, QDir::Name);
        if (!fonts.isEmpty())
            return fonts.first().absoluteFilePath();
    }
    return {};
}

// playbin3's element-setup runs for every element of its sub-bins, on
// whichever thread creates it. With no font found anywhere, fluiddec is left
// alone and fails the preroll with its own message.
void onElementSetup(GstElement *, GstElement *element, gpointer)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory ||
        g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fluiddec") != 0)
        return;
    gchar *current = nullptr;
    g_object_get(element, "soundfont", &current, nullptr);
    if (!current) {
        const QString font = findSoundfont();
        if (!font.isEmpty())
            g_object_set(element, "soundfont", QFile::encodeName(font).constData(), nullptr);
    }
    g_free(current);
}

} // namespace

void Prepare(GstElement *playbin)
{
    g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);
}

} // namespace MidiSoundfont
