// FileTypePublisherXdg on a temporary data folder, read back by the desktop's
// own tools: desktop-file-validate, update-mime-database,
// update-desktop-database, xdg-mime and gio (which starts the program the way
// a file manager does); and beside system data folders of its own that hold,
// or do not hold, an installed entry for the same program.

#include "desktop_entry_reader.h"
#include "file_type_publisher_xdg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The background tools usually finish in well under a second.
constexpr int ToolLimitMs = 30000;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ino_t Inode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

struct ToolRun
{
    int ExitCode = -1;
    QString Output; // standard output and error together
};

ToolRun RunTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(ToolLimitMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.Output = program + u" did not finish"_s;
        return run;
    }
    run.ExitCode = process.exitCode();
    run.Output = QString::fromUtf8(process.readAll());
    return run;
}

// The keys of the [Desktop Entry] group, values as written.
QMap<QString, QString> EntryKeys(const QByteArray &bytes)
{
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.contains('='))
            keys.insert(QString::fromUtf8(line.left(line.indexOf('='))),
                        QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    }
    return keys;
}

FileTypeRecord PlayerRecord(const QString &program)
{
    FileTypeRecord record;
    record.Extension = u".ply"_s;
    record.MimeType = u"application/x-cantorix-playlist"_s;
    record.TypeDescription = u"Cantorix"_s;
    record.ApplicationName = u"Cantorix"_s;
    record.ProgramPath = program;
    record.VerbCaption = u"Open with Cantorix"_s;
    return record;
}

class FileTypePublisherXdgTest : public ::testing::Test
{
protected:
    QString Data(const QString &relative) const { return dataHome + u'/' + relative; }
    QString Entry() const { return Data(u"applications/cantorix.desktop"_s); }
    QString Package() const { return Data(u"mime/packages/cantorix.xml"_s); }
    QString MimeCache() const { return Data(u"mime/mime.cache"_s); }
    QString DesktopCache() const { return Data(u"applications/mimeinfo.cache"_s); }

    // Waits for the tools the publisher started, then reads their caches.
    static bool ToolsDone(const FileTypePublisherXdg &publisher)
    {
        return QTest::qWaitFor([&] { return !publisher.ToolsRunning(); }, ToolLimitMs);
    }
    bool CachesName(const QString &entry) const
    {
        return ReadAll(Data(u"mime/globs2"_s)).contains("application/x-cantorix-playlist:*.ply") &&
               QFileInfo::exists(MimeCache()) &&
               ReadAll(DesktopCache())
                   .contains("application/x-cantorix-playlist=" + entry.toUtf8() + ';');
    }

    void ExpectValidEntry() const
    {
        const ToolRun run = RunTool(u"desktop-file-validate"_s, {Entry()});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        EXPECT_FALSE(run.Output.contains(u"error"_s)) << run.Output.toStdString();
        EXPECT_FALSE(run.Output.contains(u"warning"_s)) << run.Output.toStdString();
    }

    QTemporaryDir tmp;
    QString dataHome = tmp.filePath(u"data"_s);
    // Unless a test gives some, the publisher sees no system data folder: an
    // installed player on the machine must not change what these tests see.
    const QStringList noSystemDirs{};
};

TEST_F(FileTypePublisherXdgTest, TheDesktopOpensPlaylistsWithThePlayer)
{
    FileTypePublisherXdg publisher(dataHome, {}, noSystemDirs);
    ASSERT_TRUE(publisher.Publish(PlayerRecord(u"/usr/lib/cantorix/cantorix"_s)));
    EXPECT_EQ(publisher.LastStarted(),
              (QStringList{u"update-mime-database"_s, u"update-desktop-database"_s}));

    const QMap<QString, QString> keys = EntryKeys(ReadAll(Entry()));
    EXPECT_EQ(keys.value(u"Type"_s), u"Application"_s);
    EXPECT_EQ(keys.value(u"Name"_s), u"Cantorix"_s);
    EXPECT_EQ(keys.value(u"Comment"_s), u"Open with Cantorix"_s);
    EXPECT_EQ(keys.value(u"Exec"_s), u"/usr/lib/cantorix/cantorix %F"_s);
    EXPECT_EQ(keys.value(u"Icon"_s), u"cantorix"_s);
    EXPECT_EQ(keys.value(u"Terminal"_s), u"false"_s);
    EXPECT_EQ(keys.value(u"Categories"_s), u"AudioVideo;Audio;Player;"_s);
    EXPECT_EQ(keys.value(u"MimeType"_s), u"application/x-cantorix-playlist;"_s);
    ExpectValidEntry();

    QXmlStreamReader xml(ReadAll(Package()));
    QStringList seen;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        const auto attribute = [&](const QString &key) {
            return xml.attributes().value(key).toString();
        };
        if (name == u"mime-info")
            seen << u"namespace "_s + xml.namespaceUri().toString();
        else if (name == u"mime-type")
            seen << u"type "_s + attribute(u"type"_s);
        else if (name == u"glob")
            seen << u"glob "_s + attribute(u"pattern"_s);
        else if (name == u"sub-class-of")
            seen << u"sub-class-of "_s + attribute(u"type"_s);
        else if (name == u"comment")
            seen << u"comment "_s + xml.readElementText();
        else
            seen << name;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(seen,
              (QStringList{u"namespace http://www.freedesktop.org/standards/shared-mime-info"_s,
                           u"type application/x-cantorix-playlist"_s, u"comment Cantorix"_s,
                           u"sub-class-of text/plain"_s, u"glob *.ply"_s}));

    // The caches come from the tools running in the background.
    ASSERT_TRUE(ToolsDone(publisher));
    EXPECT_TRUE(CachesName(u"cantorix.desktop"_s));

    // xdg-mime without a desktop session reads the caches of the data folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"XDG_DATA_DIRS"_s, u"/usr/share"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, tmp.filePath(u"config"_s));
    env.insert(u"XDG_CONFIG_DIRS"_s, tmp.filePath(u"config-dirs"_s));
    const ToolRun query = RunTool(
        u"xdg-mime"_s, {u"query"_s, u"default"_s, u"application/x-cantorix-playlist"_s}, env);
    EXPECT_EQ(query.ExitCode, 0) << query.Output.toStdString();
    EXPECT_EQ(query.Output.trimmed(), u"cantorix.desktop"_s);
}

TEST_F(FileTypePublisherXdgTest, UnchangedFilesAreLeftAloneAndOnlyStaleCachesRebuilt)
{
    FileTypePublisherXdg publisher(dataHome, {}, noSystemDirs);
    FileTypeRecord record = PlayerRecord(u"/usr/lib/cantorix/cantorix"_s);
    ASSERT_TRUE(publisher.Publish(record));
    ASSERT_TRUE(ToolsDone(publisher));
    ASSERT_TRUE(CachesName(u"cantorix.desktop"_s));
    const ino_t entry = Inode(Entry());
    const ino_t package = Inode(Package());
    ASSERT_NE(entry, 0u);
    ASSERT_NE(package, 0u);

    ASSERT_TRUE(publisher.Publish(record));
    EXPECT_TRUE(publisher.LastStarted().isEmpty())
        << publisher.LastStarted().join(u' ').toStdString();
    EXPECT_EQ(Inode(Entry()), entry);
    EXPECT_EQ(Inode(Package()), package);

    ASSERT_TRUE(QFile::remove(MimeCache()));
    ASSERT_TRUE(publisher.Publish(record));
    EXPECT_EQ(publisher.LastStarted(), QStringList{u"update-mime-database"_s});
    ASSERT_TRUE(ToolsDone(publisher));
    EXPECT_TRUE(QFileInfo::exists(MimeCache()));

    // The description lives only in the MIME package.
    record.TypeDescription = u"Cantorix Playlist"_s;
    ASSERT_TRUE(publisher.Publish(record));
    EXPECT_EQ(publisher.LastStarted(), QStringList{u"update-mime-database"_s});
    EXPECT_EQ(Inode(Entry()), entry);
    EXPECT_TRUE(ReadAll(Package()).contains("<comment>Cantorix Playlist</comment>"));
    EXPECT_TRUE(ToolsDone(publisher));
}

TEST_F(FileTypePublisherXdgTest, WithoutTheToolsTheFilesAreStillWritten)
{
    QTemporaryDir emptyPath;
    FileTypePublisherXdg withoutTools(dataHome, {emptyPath.path()}, noSystemDirs);
    ASSERT_TRUE(withoutTools.Publish(PlayerRecord(u"/usr/lib/cantorix/cantorix"_s)));
    EXPECT_TRUE(withoutTools.LastStarted().isEmpty());
    EXPECT_TRUE(ReadAll(Entry()).contains("MimeType=application/x-cantorix-playlist;"));
    EXPECT_TRUE(ReadAll(Package()).contains("pattern=\"*.ply\""));

    // Once the tools are there, the missing caches are built though nothing changed.
    FileTypePublisherXdg withTools(dataHome, {}, noSystemDirs);
    ASSERT_TRUE(withTools.Publish(PlayerRecord(u"/usr/lib/cantorix/cantorix"_s)));
    EXPECT_EQ(withTools.LastStarted(),
              (QStringList{u"update-mime-database"_s, u"update-desktop-database"_s}));
    ASSERT_TRUE(ToolsDone(withTools));
    EXPECT_TRUE(CachesName(u"cantorix.desktop"_s));
}

// Every character the Exec line treats as syntax, in the program's folder and
// in the file: the program must still start, with exactly its arguments. A
// '%' in the program's path takes another way than the rest, hence two folders.
TEST_F(FileTypePublisherXdgTest, AnAwkwardProgramPathStartsWithExactlyItsArguments)
{
    const QString gio = QStandardPaths::findExecutable(u"gio"_s);
    ASSERT_FALSE(gio.isEmpty()) << "gio (libglib2.0-bin) is needed";
    for (const QString &name :
         {u"My \"Player\" $HOME it's `x` a\\b; (c) & ~d <e> |f| #g*?"_s, u"100% sure"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = tmp.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString program = folder + u"/cantorix"_s;
        {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$CANTORIX_TEST_OUT.part\"\n"
                         "mv \"$CANTORIX_TEST_OUT.part\" \"$CANTORIX_TEST_OUT\"\n");
            script.close();
            ASSERT_TRUE(
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        FileTypeRecord record = PlayerRecord(program);
        record.Switches = u"--enqueue \"two words\""_s;
        FileTypePublisherXdg publisher(dataHome, {}, noSystemDirs);
        ASSERT_TRUE(publisher.Publish(record));
        ExpectValidEntry();
        // Read back as another program reads an installed entry: the same file.
        EXPECT_EQ(DesktopEntryReader::ExecProgram(
                      DesktopEntryReader::Keys(ReadAll(Entry())).value(u"Exec"_s), {}),
                  QFileInfo(program).canonicalFilePath());

        const QString playlist = tmp.filePath(u"my list 100% $x.ply"_s);
        const QString out = tmp.filePath(u"arguments"_s);
        QFile::remove(out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        env.remove(u"DISPLAY"_s);
        env.insert(u"CANTORIX_TEST_OUT"_s, out);
        const ToolRun launch = RunTool(gio, {u"launch"_s, Entry(), playlist}, env);
        ASSERT_EQ(launch.ExitCode, 0) << launch.Output.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out); }, ToolLimitMs));
        QStringList arguments = QString::fromUtf8(ReadAll(out)).split(u'\n');
        ASSERT_EQ(arguments.takeLast(), QString());
        EXPECT_EQ(arguments, (QStringList{program, u"--enqueue"_s, u"two words"_s, playlist}));
        EXPECT_TRUE(ToolsDone(publisher));
    }
}

TEST_F(FileTypePublisherXdgTest, RefusesWhatADesktopEntryCannotStartAndWritesNothing)
{
    struct Case
    {
        const char *what;
        FileTypeRecord record;
    };
    std::vector<Case> cases;
    const auto add = [&](const char *what, auto change) {
        FileTypeRecord record = PlayerRecord(u"/usr/lib/cantorix/cantorix"_s);
        change(record);
        cases.push_back({what, record});
    };
    add("no program", [](FileTypeRecord &r) { r.ProgramPath.clear(); });
    add("'=' in the program", [](FileTypeRecord &r) { r.ProgramPath = u"/opt/a=b/cantorix"_s; });
    add("line break in the program",
        [](FileTypeRecord &r) { r.ProgramPath = u"/opt/a\nb/cantorix"_s; });
    add("extension without dot", [](FileTypeRecord &r) { r.Extension = u"ply"_s; });
    add("extension with a folder", [](FileTypeRecord &r) { r.Extension = u".p/ly"_s; });
    add("MIME type with a blank", [](FileTypeRecord &r) { r.MimeType = u"audio/x play"_s; });
    add("MIME type without subtype", [](FileTypeRecord &r) { r.MimeType = u"audio"_s; });
    add("no name to make an id of", [](FileTypeRecord &r) { r.ApplicationName = u"!?"_s; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FileTypePublisherXdg publisher(dataHome, {}, noSystemDirs);
        EXPECT_FALSE(publisher.Publish(c.record));
        EXPECT_TRUE(publisher.LastStarted().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dataHome));
    }
}

// Where an installed (system-wide) entry already opens playlists with the
// running program, the user's entry would only hide it in the menus: none is
// written, and the player's own from an earlier start goes. Every other
// system entry leaves the user's entry as before. The program sits where the
// package puts it, with a link in a folder on the path.
TEST_F(FileTypePublisherXdgTest, AnInstalledEntryForTheSameProgramTakesTheUsersPlace)
{
    enum class Before
    {
        Nothing,
        OwnFromBuildTree, // written by an earlier start of another copy
        UsersOwn          // written by hand: no mark
    };
    enum class After
    {
        Written,
        Absent,
        UsersOwnKept
    };
    struct Case
    {
        const char *what;
        QStringList systemEntries; // one per system data folder, in order; "" for none
        Before before;
        After after;
    };
    const QString mime = u"MimeType=text/x-other;application/x-cantorix-playlist;\n"_s;
    const auto entry = [&mime](const QString &exec, const QString &more = QString()) {
        return u"[Desktop Entry]\nType=Application\nName=Cantorix\nExec="_s + exec + u'\n' +
               (more.isNull() ? mime : more);
    };
    const std::vector<Case> cases{
        {"no system entry", {u""_s}, Before::Nothing, After::Written},
        {"the same program, by its link on the path",
         {entry(u"cantorix %F"_s)},
         Before::Nothing,
         After::Absent},
        {"the same program, by its full path",
         {entry(u"@PROGRAM@ %F"_s)},
         Before::Nothing,
         After::Absent},
        {"the same program, through env and a quoted link with a blank",
         {entry(u"env QT_QPA_PLATFORM=xcb \"@TMP@/My Apps/cantorix\" %F"_s)},
         Before::Nothing,
         After::Absent},
        {"another copy of the program", {entry(u"@OTHER@ %F"_s)}, Before::Nothing, After::Written},
        {"a program that is not there",
         {entry(u"cantorix-gone %F"_s)},
         Before::Nothing,
         After::Written},
        {"the same program, not for playlists",
         {entry(u"cantorix %F"_s, u"MimeType=audio/mpeg;\n"_s)},
         Before::Nothing,
         After::Written},
        {"the same program, hidden (deleted)",
         {entry(u"cantorix %F"_s, mime + u"Hidden=true\n"_s)},
         Before::Nothing,
         After::Written},
        {"the same program, hidden as GLib reads 1",
         {entry(u"cantorix %F"_s, mime + u"Hidden=1\n"_s)},
         Before::Nothing,
         After::Written},
        {"the same program in an entry GLib rejects",
         {entry(u"cantorix %F"_s, mime + u"a line that is no key\n"_s)},
         Before::Nothing,
         After::Written},
        {"the same program in an entry larger than any real one",
         {entry(u"cantorix %F"_s,
                mime + u"Comment="_s + QString(DesktopEntryReader::MaxEntryBytes, u'x') + u'\n')},
         Before::Nothing,
         After::Written},
        {"the first folder's entry counts: another copy",
         {entry(u"@OTHER@ %F"_s), entry(u"cantorix %F"_s)},
         Before::Nothing,
         After::Written},
        {"the first folder's entry counts: the same program",
         {u""_s, entry(u"cantorix %F"_s), entry(u"@OTHER@ %F"_s)},
         Before::Nothing,
         After::Absent},
        {"an entry of an earlier start goes",
         {entry(u"cantorix %F"_s)},
         Before::OwnFromBuildTree,
         After::Absent},
        {"an entry of an earlier start is renewed without a system entry",
         {u""_s},
         Before::OwnFromBuildTree,
         After::Written},
        {"the user's own entry stays",
         {entry(u"cantorix %F"_s)},
         Before::UsersOwn,
         After::UsersOwnKept},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString data = root.filePath(u"data"_s);
        const QString userEntry = data + u"/applications/cantorix.desktop"_s;

        // The program as installed, a link to it on the path beside the
        // cache tools, another copy, and a link in a folder with a blank.
        const QString bin = root.filePath(u"bin"_s);
        const QString program = root.filePath(u"lib/cantorix/cantorix"_s);
        const QString other = root.filePath(u"build/cantorix"_s);
        for (const QString &folder :
             {bin, QFileInfo(program).path(), QFileInfo(other).path(), root.filePath(u"My Apps"_s)})
            ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &file : {program, other}) {
            QFile script(file);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n");
            script.close();
            ASSERT_TRUE(
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        ASSERT_TRUE(QFile::link(u"../lib/cantorix/cantorix"_s, bin + u"/cantorix"_s));
        ASSERT_TRUE(QFile::link(program, root.filePath(u"My Apps/cantorix"_s)));
        for (const QString &tool : {u"update-mime-database"_s, u"update-desktop-database"_s}) {
            const QString found = QStandardPaths::findExecutable(tool);
            ASSERT_FALSE(found.isEmpty()) << tool.toStdString();
            ASSERT_TRUE(QFile::link(found, bin + u'/' + tool));
        }

        QStringList systemDirs;
        for (qsizetype i = 0; i < c.systemEntries.size(); ++i) {
            const QString dir = root.filePath(u"system%1"_s.arg(i));
            ASSERT_TRUE(QDir().mkpath(dir + u"/applications"_s));
            systemDirs << dir;
            if (c.systemEntries.at(i).isEmpty())
                continue;
            QString text = c.systemEntries.at(i);
            text.replace(u"@PROGRAM@"_s, program)
                .replace(u"@OTHER@"_s, other)
                .replace(u"@TMP@"_s, root.path());
            QFile file(dir + u"/applications/cantorix.desktop"_s);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }

        QByteArray usersOwn;
        if (c.before == Before::OwnFromBuildTree) {
            FileTypePublisherXdg earlier(data, {bin}, noSystemDirs);
            ASSERT_TRUE(earlier.Publish(PlayerRecord(other)));
            ASSERT_TRUE(ToolsDone(earlier));
            ASSERT_TRUE(
                ReadAll(data + u"/applications/mimeinfo.cache"_s).contains("cantorix.desktop"));
        } else if (c.before == Before::UsersOwn) {
            usersOwn = "[Desktop Entry]\nType=Application\nName=My Cantorix\nExec=cantorix -x %F\n"
                       "MimeType=application/x-cantorix-playlist;\n";
            ASSERT_TRUE(QDir().mkpath(QFileInfo(userEntry).path()));
            QFile file(userEntry);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(usersOwn);
        }

        FileTypePublisherXdg publisher(data, {bin}, systemDirs);
        EXPECT_TRUE(publisher.Publish(PlayerRecord(program)));
        ASSERT_TRUE(ToolsDone(publisher));
        // The MIME type comes from the user's package in every case.
        EXPECT_TRUE(ReadAll(data + u"/mime/packages/cantorix.xml"_s).contains("pattern=\"*.ply\""));
        EXPECT_TRUE(ReadAll(data + u"/mime/globs2"_s).contains("application/x-cantorix-playlist"));
        const QByteArray cache = ReadAll(data + u"/applications/mimeinfo.cache"_s);
        switch (c.after) {
        case After::Written: {
            const QMap<QString, QString> keys = DesktopEntryReader::Keys(ReadAll(userEntry));
            EXPECT_EQ(keys.value(u"Exec"_s), program + u" %F"_s);
            EXPECT_EQ(keys.value(u"X-Cantorix-Generated"_s), u"true"_s);
            EXPECT_TRUE(cache.contains("application/x-cantorix-playlist=cantorix.desktop;"))
                << cache.constData();
            break;
        }
        case After::Absent:
            EXPECT_FALSE(QFileInfo::exists(userEntry));
            // Gone from the user's cache too, when it was ever there.
            EXPECT_FALSE(cache.contains("cantorix.desktop")) << cache.constData();
            EXPECT_EQ(publisher.LastStarted().contains(u"update-desktop-database"_s),
                      c.before == Before::OwnFromBuildTree);
            break;
        case After::UsersOwnKept:
            EXPECT_EQ(ReadAll(userEntry), usersOwn);
            EXPECT_FALSE(publisher.LastStarted().contains(u"update-desktop-database"_s));
            break;
        }
    }
}

// The Exec lines of entries that other programs wrote, split as a launcher
// splits them.
TEST(DesktopEntryReader, ReadsKeysAsGLibDoesAndExecLinesAsLaunchersDo)
{
    struct Case
    {
        QString exec;
        QStringList words;
    };
    const std::vector<Case> cases{
        {u"cantorix %F"_s, {u"cantorix"_s, u"%F"_s}},
        {u"  cantorix   --a\tb  "_s, {u"cantorix"_s, u"--a"_s, u"b"_s}},
        {u"\"/opt/My Apps/cantorix\" %f"_s, {u"/opt/My Apps/cantorix"_s, u"%f"_s}},
        {uR"("/a \"q\" \`b\` \$c \\d" x)"_s, {uR"(/a "q" `b` $c \d)"_s, u"x"_s}},
        {u"\"\" x"_s, {QString(), u"x"_s}},
        {u"/opt/100%% sure/cantorix %U"_s, {u"/opt/100%"_s, u"sure/cantorix"_s, u"%U"_s}},
        {u"\"/opt/unclosed %F"_s, {}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntryReader::ExecWords(c.exec), c.words) << c.exec.toStdString();

    // As GLib reads it: the last of a key given twice, a group given twice
    // goes on.
    const QMap<QString, QString> keys = DesktopEntryReader::Keys(
        "# Exec=comment\n[Other]\nExec=other\n[Desktop Entry]\nName[de]=Spieler\n"
        "Exec=first\nPath=\\s\"/a\\\\b/c\" %F\nComment=one\\ntwo\\tthree\\q\n[Later]\nName=x\n"
        "[Desktop Entry]\nExec=last\n");
    EXPECT_EQ(keys.value(u"Exec"_s), u"last"_s);
    EXPECT_EQ(keys.value(u"Path"_s), u" \"/a\\b/c\" %F"_s);
    EXPECT_EQ(keys.value(u"Name[de]"_s), u"Spieler"_s);
    EXPECT_EQ(keys.value(u"Comment"_s), u"one\ntwo\tthree\\q"_s);
    EXPECT_FALSE(keys.contains(u"Name"_s));

    // What GLib rejects is no entry at all.
    for (const QByteArray &rejected :
         {QByteArray("Exec=before any group\n[Desktop Entry]\nExec=x\n"),
          QByteArray("[Desktop Entry]\nExec=x\nnot a key value pair\n"),
          QByteArray("[Desktop Entry]\nExec=x\n=no key\n"), QByteArray("[Desktop Entry\nExec=x\n"),
          QByteArray("[Desktop Entry]\nExec=x\xff\n")})
        EXPECT_TRUE(DesktopEntryReader::Keys(rejected).isEmpty()) << rejected.toStdString();
    for (const auto &[value, truth] : {std::pair{u"true"_s, true},
                                       {u"1"_s, true},
                                       {u"false"_s, false},
                                       {u"0"_s, false},
                                       {u"yes"_s, false}})
        EXPECT_EQ(DesktopEntryReader::IsTrue(value), truth) << value.toStdString();
}

} // namespace
