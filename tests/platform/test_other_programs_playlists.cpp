// Playlists written by another program, read by the player's readers: the
// GNOME playlist library (totem-pl-parser, which Totem, Rhythmbox and other
// GNOME programs save with) writes one list of hard names as M3U, DOS M3U,
// PLS and XSPF, and each file must give back exactly those files in order.
// The other way round, the library parses what the player saves as M3U.
//
// playlist_writers/write_playlists.py drives the library through GObject
// introspection with Debian's own Python; without it the tests are skipped.

#include "playlist/playlist_formats.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Debian's interpreter: the one that sees python3-gi (a python3 earlier on
// the path, e.g. a pyenv one, may not).
const QString kPython = u"/usr/bin/python3"_s;
constexpr int kScriptLimitMs = 60'000;
// The script's exit status when python3-gi or the library is missing.
constexpr int kLibraryMissing = 77;

QString ScriptPath()
{
    return QDir(QStringLiteral(CANTORIX_PLATFORM_TEST_DIR))
        .filePath(u"playlist_writers/write_playlists.py"_s);
}

struct ScriptRun
{
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

ScriptRun RunScript(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A pyenv or virtualenv setting would point Debian's Python elsewhere.
    environment.remove(u"PYTHONHOME"_s);
    environment.remove(u"PYTHONPATH"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kPython, QStringList{ScriptPath()} + arguments);
    ScriptRun run;
    if (!process.waitForFinished(kScriptLimitMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.errors = u"write_playlists.py did not finish"_s;
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Entries one a line: gtest shows a readable diff of two such texts.
std::string Lines(const QStringList &entries)
{
    return entries.join(u'\n').toStdString();
}

QStringList ReadPlaylist(const QString &path)
{
    QStringList entries;
    EXPECT_TRUE(PlaylistFormats::Read(path, [&entries](QStringView entry) {
        entries << entry.toString();
    })) << path.toStdString();
    return entries;
}

// The files of the list, below the test's folder, and the playlist folder
// they are written from. The folders' own names hold a blank and a non-ASCII
// character, so relative entries resolve against a hard folder as well.
//
// Names the library itself cannot carry are left out: a name in the list's
// folder that begins with '#' is written as a line of its own in M3U, a
// comment to every reader (the library's own too), and leading blanks are
// trimmed by every reader. A name there with '%' and two hex digits
// ("Track%201.mp3") is written to XSPF as the bare location
// "Track%201.mp3", which the library reads back as written but our reader,
// taking a location as a URI reference, decodes to "Track 1.mp3".
const QString kListFolder = u"My Lists ♫"_s;
const QStringList kFiles{
    u"My Lists ♫/Track 01 - Intro.mp3"_s,
    u"My Lists ♫/Café del Mar.flac"_s,
    u"My Lists ♫/Rock & Roll #1 (100% live).mp3"_s,
    u"My Lists ♫/Sub Folder/日本語の歌.ogg"_s,
    u"My Lists ♫/Sub Folder/\U0001F600 Smile.opus"_s,
    u"Other Music/Ünïcödé & Co #2 50%.wav"_s,
};
// An entry that is no file, kept as written.
const QString kStream = u"http://radio.example:8000/live.mp3?id=1&x=%C3%A9"_s;

class OtherProgramsPlaylists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (!QFileInfo(kPython).isExecutable())
            GTEST_SKIP() << kPython.toStdString()
                         << " is missing (Debian packages python3, python3-gi and "
                            "gir1.2-totemplparser-1.0)";
        ASSERT_TRUE(QFileInfo::exists(ScriptPath())) << ScriptPath().toStdString();

        m_listFolder = m_dir.filePath(kListFolder);
        for (const QString &file : kFiles) {
            const QString path = m_dir.filePath(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
            QFile audio(path);
            ASSERT_TRUE(audio.open(QIODevice::WriteOnly)) << path.toStdString();
            m_entries << path;
        }
        m_entries << kStream;
    }

    // Skips the test when the library is missing; fails it on any other
    // failure of the script.
    void RunOrSkip(const QStringList &arguments, QByteArray &output)
    {
        const ScriptRun run = RunScript(arguments);
        if (run.exitCode == kLibraryMissing)
            GTEST_SKIP() << run.errors.trimmed().toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        output = run.output;
    }

    QTemporaryDir m_dir;
    QString m_listFolder;
    QStringList m_entries; // absolute paths, then the stream
};

// The library writes a file below the playlist's folder as a relative path
// (decoded, not a URI, also in XSPF) and any other file in full: M3U as the
// plain path, the other formats as a file:// URI. So one list covers relative
// paths with '/' and with '\', plain paths and percent-encoded URIs. It never
// writes "../": the file in the sibling folder is always written in full.
TEST_F(OtherProgramsPlaylists, EachFormatTheLibraryWritesGivesBackTheSameEntries)
{
    QByteArray unused;
    ASSERT_NO_FATAL_FAILURE(RunOrSkip(QStringList{m_listFolder} + m_entries, unused));
    if (IsSkipped())
        return;

    struct Written
    {
        const char *fileName;
        // Byte sequences of the written file that the rows rely on. When a
        // newer library writes otherwise, the row no longer tests what its
        // comment says and must be looked at again.
        QList<QByteArray> quirks;
    };
    const Written formats[] = {
        // "#EXTM3U", "#EXTINF:,<title>" before each entry, LF line ends;
        // relative paths with '/', the sibling file as a plain path with its
        // '#', '%' and '&' as they are.
        {"m3u.m3u",
         {"#EXTM3U\n#EXTINF:,Track 01 - Intro.mp3\nTrack 01 - Intro.mp3\n"_ba,
          "\nSub Folder/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\xAD\x8C.ogg\n"_ba,
          "\n"_ba + m_dir.path().toUtf8() +
              "/Other Music/\xC3\x9Cn\xC3\xAF"
              "c\xC3\xB6"
              "d\xC3\xA9 & Co #2 50%.wav\n"_ba}},
        // The same for Windows: CR LF, relative paths with '\' (still UTF-8),
        // the sibling file as a file URI.
        {"m3u_dos.m3u",
         {"#EXTM3U\r\n#EXTINF:,Track 01 - Intro.mp3\r\nTrack 01 - Intro.mp3\r\n"_ba,
          "\r\nSub Folder\\\xF0\x9F\x98\x80 Smile.opus\r\n"_ba,
          "/Other%20Music/%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20&%20Co%20%232%2050%25.wav\r\n"_ba}},
        // "[playlist]", an "X-GNOME-Title=" key, FileN= and TitleN=.
        {"pls.pls",
         {"[playlist]\nX-GNOME-Title=Test List\nNumberOfEntries=7\nFile1=Track 01 - Intro.mp3\n"_ba,
          "\nFile3=Rock & Roll #1 (100% live).mp3\n"_ba, "\nFile6=file:///"_ba}},
        // Relative locations are plain paths, not URI references: blanks,
        // '%' and '#' unescaped. The reader must not take "#1 (100% live)"
        // for a fragment; it decodes %XX in a relative location, so the '%'
        // only stays because "% l" is no escape.
        {"xspf.xspf",
         {"<location>Rock &amp; Roll #1 (100% live).mp3</location>"_ba,
          "<location>Sub Folder/\xF0\x9F\x98\x80 Smile.opus</location>"_ba, "<location>file:///"_ba,
          "<location>http://radio.example:8000/live.mp3?id=1&amp;x=%C3%A9</location>"_ba}},
    };

    for (const Written &format : formats) {
        const QString path = QDir(m_listFolder).filePath(QString::fromLatin1(format.fileName));
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QByteArray &quirk : format.quirks)
            EXPECT_TRUE(bytes.contains(quirk)) << "missing: " << quirk.toStdString() << "\nin:\n"
                                               << bytes.toStdString();

        EXPECT_EQ(Lines(ReadPlaylist(path)), Lines(m_entries)) << "the file:\n"
                                                               << bytes.toStdString();
    }
}

// What the player saves as M3U (full paths, LF, UTF-8) the library parses to
// the same files. It hands a full path back as written; a file URI, which it
// gives for some lines, is mapped to its path here.
TEST_F(OtherProgramsPlaylists, TheLibraryReadsWhatThePlayerSavesAsM3u)
{
    for (const QString &name : {u"saved.m3u8"_s, u"saved.m3u"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(m_listFolder).filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = PlaylistFormats::Encode(
            path, m_entries.size(), [this](qsizetype i) { return m_entries.at(i); });
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        QByteArray output;
        ASSERT_NO_FATAL_FAILURE(RunOrSkip({u"--parse"_s, path}, output));
        if (IsSkipped())
            return;
        QStringList parsed;
        for (const QByteArray &line : output.split('\n')) {
            if (line.isEmpty())
                continue;
            const QString entry = QString::fromUtf8(line);
            parsed << (entry.startsWith(u"file:"_s) ? QUrl(entry).toLocalFile() : entry);
        }
        EXPECT_EQ(Lines(parsed), Lines(m_entries)) << "the file:\n" << bytes.toStdString();
    }
}

// Radio stations' playlists as other players' own tests keep them, byte for
// byte, read under the names users give them (a station's INI-form ASX is
// saved as .asx): every stream in order, a relative path found from the
// playlist's folder.
TEST(PeerPlaylists, RadioPlaylistsGiveTheirStreamsInOrder)
{
    const QDir peers(QStringLiteral(CANTORIX_PEER_PLAYLISTS));
    if (QStringLiteral(CANTORIX_PEER_PLAYLISTS).isEmpty() || !peers.exists(u"README.md"_s))
        GTEST_SKIP() << "no peers' playlists at '" CANTORIX_PEER_PLAYLISTS
                        "' (CMake's CANTORIX_PEER_PLAYLISTS)";

    const QString soma = u"http://streamer-%1-aa0%2.somafm.com:80/stream/%3"_s;
    const QString hiof = u"http://media.hiof.no/streams/m3u/nrk-%1-172.ogg.m3u"_s;
    struct PeerFile
    {
        const char *file;
        const char *readAs; // the name it is read under; null: its own
        QStringList entries;
    };
    const PeerFile files[] = {
        {"clementine/test.asxini",
         "test.asx",
         {u"http://195.245.168.21/antena3?MSWMExt=.asf"_s,
          u"http://195.245.168.21:80/antena3?MSWMExt=.asf"_s}},
        {"clementine/secretagent.asx",
         nullptr,
         {soma.arg(u"ntc"_s).arg(3).arg(1021), soma.arg(u"ntc"_s).arg(4).arg(1021),
          soma.arg(u"mtc"_s).arg(3).arg(1021), u"http://ice.somafm.com/secretagent"_s}},
        {"totem-pl-parser/pukas.wax",
         nullptr,
         {u"mms://82.135.234.195/Pukas"_s, u"http://82.135.234.199/Pukas"_s}},
        {"amarok/test2.asx",
         nullptr,
         {u"http://85.214.44.27:8000"_s, peers.filePath(u"audio/Pl\u00e4tz 10.mp3"_s)}},
        {"totem-pl-parser/empty-asx.asx", nullptr, {}},
        {"clementine/pls_somafm.pls",
         nullptr,
         {soma.arg(u"dtc"_s).arg(5).arg(1018), soma.arg(u"mtc"_s).arg(3).arg(1018),
          soma.arg(u"ntc"_s).arg(4).arg(1018), u"http://ice.somafm.com/groovesalad"_s}},
        // A MIME type line before "[playlist]".
        {"amarok/test2.pls",
         nullptr,
         {u"http://85.214.44.27:8000"_s, u"http://217.20.121.40:8000"_s,
          u"http://85.214.44.27:8100"_s, u"http://85.214.44.27:8200"_s,
          peers.filePath(u"audio/Pl\u00e4tz\u0386\u03bd\u03c4\u899a 10.mp3"_s)}},
        {"totem-pl-parser/emptyplaylist.pls", nullptr, {}},
    };
    for (const PeerFile &peer : files) {
        const QString path = peers.filePath(QString::fromLatin1(peer.file));
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString readAs =
            peer.readAs ? QFileInfo(path).dir().filePath(QString::fromLatin1(peer.readAs)) : path;
        QStringList entries;
        PlaylistFormats::Read(file, readAs,
                              [&entries](QStringView entry) { entries << entry.toString(); });
        EXPECT_EQ(Lines(entries), Lines(peer.entries));
    }

    // Lowercase keys, comments, and numbers with a gap (12 and 13 missing).
    QStringList entries;
    ASSERT_TRUE(
        PlaylistFormats::Read(peers.filePath(u"totem-pl-parser/missing-items.pls"_s),
                              [&entries](QStringView entry) { entries << entry.toString(); }));
    ASSERT_EQ(entries.size(), 19);
    EXPECT_EQ(entries.first(),
              u"http://network.absoluteradio.co.uk/core/audio/ogg/live.pls?service=vr"_s);
    EXPECT_EQ(entries.at(10), u"http://wknc.sma.ncsu.edu:8000/wknchq.ogg.m3u"_s);
    EXPECT_EQ(entries.at(11), hiof.arg(u"p1"_s));
    EXPECT_EQ(entries.last(), u"http://www.kwur.com/icecast/kwurogg.m3u"_s);
}

} // namespace
