// AssociateFileType_: the classes-root keys and their order, the defaults of
// blank arguments, failing main writes and their warnings, win.ini, the record
// handed to the desktop publisher, and the player's own call at start-up.

#include "desktop/associate_file_type.h"
#include "fake_message_boxes.h"
#include "file_registry.h"
#include "form_fixture.h"
#include "qt_printers.h"
#include "recording_registry.h"
#include "services/file_type_publisher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned HKCR = RegistryRoot::ClassesRoot;

const QString Running = u"/usr/lib/cantorix/cantorix"_s;
const QString SaveFailed =
    u"An error occurred attempting to save a setting to the Windows Registry."_s;

// Logs every change it passes on, in call order, and fails the string writes
// to chosen keys without passing them on.
class LoggingRegistry : public RecordingRegistry
{
public:
    using RecordingRegistry::RecordingRegistry;

    QStringList Log;
    QStringList FailWritesTo;

    bool WriteString(unsigned root, const QString &keyPath, const QString &valueName,
                     const QString &text) override
    {
        Log += u"set "_s + keyPath + u" ["_s + valueName + u"]="_s + text;
        if (FailWritesTo.contains(keyPath, Qt::CaseInsensitive))
            return false;
        return RecordingRegistry::WriteString(root, keyPath, valueName, text);
    }
    bool DeleteValue(unsigned root, const QString &keyPath, const QString &valueName) override
    {
        Log += u"delete value "_s + keyPath + u" ["_s + valueName + u']';
        return RecordingRegistry::DeleteValue(root, keyPath, valueName);
    }
    bool DeleteKey(unsigned root, const QString &keyPath) override
    {
        Log += u"delete key "_s + keyPath;
        return RecordingRegistry::DeleteKey(root, keyPath);
    }
    bool WriteProfileString(const QString &section, const QString &entry,
                            const std::optional<QString> &value) override
    {
        Log += u"profile ["_s + section + u"] "_s + entry + (value ? u'=' + *value : u" deleted"_s);
        return RecordingRegistry::WriteProfileString(section, entry, value);
    }
};

class FakePublisher : public FileTypePublisher
{
public:
    bool Publish(const FileTypeRecord &record) override
    {
        Records.push_back(record);
        return true;
    }
    std::vector<FileTypeRecord> Records;
};

// The arguments, by default those of the player's start-up call.
struct Args
{
    QString FileExtension = u".ply"_s;
    QString ClassName;
    QString ProgramPath;
    QString Switches;
    QString IconFile;
    int IconIndex = 0;
    QString TypeDescription = u"Cantorix"_s;
    QString Verb;
    QString VerbCaption = u"Open with Cantorix"_s;
    QString ContentType;
    QString DdeMessage = u"\"%1\""_s;
    QString DdeTopic;
    bool Quiet = true;
};

// What the start-up call does to an empty registry, in order.
QStringList StartUpLog(const QString &program)
{
    return {
        u"set Cantorix []=Cantorix"_s,
        u"set Cantorix\\DefaultIcon []="_s + program + u",0"_s,
        u"set Cantorix\\QuickView []=*"_s,
        u"set Cantorix\\Shell\\Open\\Command []="_s + program + u" \"%1\""_s,
        u"set Cantorix\\Shell\\Open []=Open with Cantorix"_s,
        u"set Cantorix\\Shell\\Open\\ddeexec []=\"%1\""_s,
        u"set Cantorix\\Shell\\Open\\ddeexec\\Application []=Cantorix"_s,
        u"set Cantorix\\Shell\\Open\\ddeexec\\Topic []=System"_s,
        u"set .ply []=Cantorix"_s,
        u"delete value .ply [Content Type]"_s,
        u"profile [Extensions] ply deleted"_s,
    };
}

class AssociateFileType : public ::testing::Test
{
protected:
    bool Associate(const Args &a)
    {
        const AssociateFileType_::Context context{reg, boxes, &publisher, running};
        return AssociateFileType_::AssociateFileType(
            context, a.FileExtension, a.ClassName, a.ProgramPath, a.Switches, a.IconFile,
            a.IconIndex, a.TypeDescription, a.Verb, a.VerbCaption, a.ContentType, a.DdeMessage,
            a.DdeTopic, a.Quiet);
    }
    std::optional<QString> Value(const QString &key, const QString &name = QString()) const
    {
        return registry.ReadString(HKCR, key, name);
    }

    QTemporaryDir dir;
    FileRegistry registry{dir.path()};
    LoggingRegistry reg{registry};
    FakeMessageBoxes boxes;
    FakePublisher publisher;
    QString running = Running;
};

TEST_F(AssociateFileType, StartUpCallWritesEveryKeyInOrderAndPublishes)
{
    EXPECT_TRUE(Associate(Args{}));
    EXPECT_EQ(reg.Log, StartUpLog(Running));
    EXPECT_TRUE(boxes.Shown().empty());

    ASSERT_EQ(publisher.Records.size(), 1u);
    const FileTypeRecord &record = publisher.Records.front();
    EXPECT_EQ(record.Extension, u".ply"_s);
    EXPECT_EQ(record.MimeType, u"application/x-cantorix-playlist"_s);
    EXPECT_EQ(record.TypeDescription, u"Cantorix"_s);
    EXPECT_EQ(record.ApplicationName, u"Cantorix"_s);
    EXPECT_EQ(record.ProgramPath, Running);
    EXPECT_EQ(record.Switches, QString());
    EXPECT_EQ(record.VerbCaption, u"Open with Cantorix"_s);
}

struct CommandCase
{
    QString ProgramPath;
    QString Switches;
    QString IconFile;
    int IconIndex;
    QString RunningProgram;
    QString Command;   // expected
    QString Icon;      // expected
    QString Published; // the program the publisher gets
};

// None of these paths exists: a path is used as it stands, in its own case.
TEST_F(AssociateFileType, CommandAndIconFollowProgramSwitchesAndIconFile)
{
    const QString blanks = u"/home/ann/My Bin/cantorix"_s;
    const QString icon = u"/usr/share/icons/Playlist.png"_s;
    const std::vector<CommandCase> cases{
        {u"/opt/My Apps/Cantorix"_s, QString(), QString(), 3, Running,
         u"\"/opt/My Apps/Cantorix\" \"%1\""_s, u"/opt/My Apps/Cantorix,3"_s,
         u"/opt/My Apps/Cantorix"_s},
        {u"  "_s, u"--enqueue"_s, QString(), 7, blanks,
         u"\"/home/ann/My Bin/cantorix\" --enqueue \"%1\""_s, blanks + u",0"_s, blanks},
        {u"/usr/bin/Cantorix"_s, u"   "_s, u"1"_s, 5, Running, u"/usr/bin/Cantorix \"%1\""_s,
         u"\"%1\""_s, u"/usr/bin/Cantorix"_s},
        {u"/usr/bin/Cantorix"_s, QString(), icon, 2, Running, u"/usr/bin/Cantorix \"%1\""_s,
         icon + u",2"_s, u"/usr/bin/Cantorix"_s},
        {QString(), QString(), icon, 4, Running, Running + u" \"%1\""_s, icon + u",0"_s, Running},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.ProgramPath.toStdString() + " | " + c.RunningProgram.toStdString() + " | " +
                     c.IconFile.toStdString());
        running = c.RunningProgram;
        publisher.Records.clear();
        Args args;
        args.ProgramPath = c.ProgramPath;
        args.Switches = c.Switches;
        args.IconFile = c.IconFile;
        args.IconIndex = c.IconIndex;
        ASSERT_TRUE(Associate(args));
        EXPECT_EQ(Value(u"Cantorix\\Shell\\Open\\Command"_s), c.Command);
        EXPECT_EQ(Value(u"Cantorix\\DefaultIcon"_s), c.Icon);
        ASSERT_EQ(publisher.Records.size(), 1u);
        EXPECT_EQ(publisher.Records.front().ProgramPath, c.Published);
        EXPECT_EQ(publisher.Records.front().Switches, c.Switches.trimmed());
    }
}

TEST_F(AssociateFileType, BlankExtensionDoesNothingAndADotIsAddedWhenMissing)
{
    for (const QString &blank : {QString(), u"   "_s}) {
        Args args;
        args.FileExtension = blank;
        EXPECT_FALSE(Associate(args));
    }
    EXPECT_TRUE(reg.Log.isEmpty()) << reg.Log.join(u'\n').toStdString();
    EXPECT_TRUE(publisher.Records.empty());

    Args args;
    args.FileExtension = u"ply"_s;
    ASSERT_TRUE(Associate(args));
    EXPECT_EQ(reg.Log, StartUpLog(Running));
    EXPECT_FALSE(registry.KeyExists(HKCR, u"ply"_s));
    ASSERT_EQ(publisher.Records.size(), 1u);
    EXPECT_EQ(publisher.Records.front().Extension, u".ply"_s);
}

TEST_F(AssociateFileType, BlankCaptionDeletesTheVerbsDefaultValueAndDdeStaysUnderOpen)
{
    ASSERT_TRUE(registry.WriteString(HKCR, u"Cantorix\\Shell\\Play"_s, QString(), u"Old"_s));
    Args args;
    args.Verb = u"Play"_s;
    args.VerbCaption = u"  "_s;
    ASSERT_TRUE(Associate(args));

    EXPECT_EQ(Value(u"Cantorix\\Shell\\Play"_s), std::nullopt);
    EXPECT_EQ(Value(u"Cantorix\\Shell\\Play\\Command"_s), Running + u" \"%1\""_s);
    EXPECT_EQ(Value(u"Cantorix\\Shell\\Open\\ddeexec"_s), u"\"%1\""_s);
    EXPECT_FALSE(registry.KeyExists(HKCR, u"Cantorix\\Shell\\Play\\ddeexec"_s));
    EXPECT_TRUE(reg.Log.contains(u"delete value Cantorix\\Shell\\Play []"_s));
    ASSERT_EQ(publisher.Records.size(), 1u);
    EXPECT_EQ(publisher.Records.front().VerbCaption, QString());
}

TEST_F(AssociateFileType, BlankDdeMessageDeletesTheThreeDdeKeys)
{
    Args args;
    args.DdeTopic = u"Playlist"_s;
    ASSERT_TRUE(Associate(args));
    EXPECT_EQ(Value(u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s), u"Playlist"_s);

    args.DdeMessage = u" "_s;
    ASSERT_TRUE(Associate(args));
    const QString dde = u"Cantorix\\Shell\\Open\\ddeexec"_s;
    EXPECT_EQ(reg.Deleted, (QStringList{dde + u"\\Application"_s, dde + u"\\Topic"_s, dde}));
    EXPECT_FALSE(registry.KeyExists(HKCR, dde));
    EXPECT_EQ(Value(u"Cantorix\\Shell\\Open\\Command"_s), Running + u" \"%1\""_s);
    EXPECT_EQ(Value(u".ply"_s), u"Cantorix"_s);
}

struct FailureCase
{
    QString FailingKey;
    bool Quiet;
    bool Result;
    int LogEntries; // how much of the start-up log happens
    size_t Boxes;
};

// Only the class key, the command and the extension key end the operation and
// may warn; every other write is quiet and the operation goes on past it.
TEST_F(AssociateFileType, FailedWritesEndTheOperationOnlyWhenMainAndWarnOnlyWhenNotQuiet)
{
    const std::vector<FailureCase> cases{
        {u"Cantorix"_s, true, false, 1, 0},
        {u"Cantorix"_s, false, false, 1, 1},
        {u"Cantorix\\Shell\\Open\\Command"_s, false, false, 4, 1},
        {u".ply"_s, true, false, 9, 0},
        {u".ply"_s, false, false, 9, 1},
        {u"Cantorix\\DefaultIcon"_s, false, true, 11, 0},
        {u"Cantorix\\Shell\\Open\\ddeexec"_s, false, true, 11, 0},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.FailingKey.toStdString() + (c.Quiet ? " quiet" : " not quiet"));
        QTemporaryDir folder;
        FileRegistry fresh(folder.path());
        LoggingRegistry failing(fresh);
        failing.FailWritesTo = QStringList{c.FailingKey};
        FakeMessageBoxes shown;
        FakePublisher published;
        const AssociateFileType_::Context context{failing, shown, &published, Running};
        Args a;
        a.Quiet = c.Quiet;
        EXPECT_EQ(AssociateFileType_::AssociateFileType(
                      context, a.FileExtension, a.ClassName, a.ProgramPath, a.Switches, a.IconFile,
                      a.IconIndex, a.TypeDescription, a.Verb, a.VerbCaption, a.ContentType,
                      a.DdeMessage, a.DdeTopic, a.Quiet),
                  c.Result);
        EXPECT_EQ(failing.Log, StartUpLog(Running).mid(0, c.LogEntries));
        EXPECT_EQ(published.Records.size(), c.Result ? 1u : 0u);
        ASSERT_EQ(shown.Shown().size(), c.Boxes);
        if (c.Boxes) {
            const MessageBoxRequest &box = shown.Last();
            EXPECT_EQ(box.Text, SaveFailed);
            EXPECT_EQ(box.Caption, u"Cantorix"_s);
            EXPECT_EQ(box.Icon, MsgIcon::Warning);
            EXPECT_EQ(box.Buttons, MsgButtons::Ok);
            EXPECT_TRUE(box.Foreground);
            EXPECT_TRUE(box.SystemModal);
        }
    }
}

TEST_F(AssociateFileType, ContentTypeIsWrittenAndNamesTheMimeTypeOtherwiseMadeFromTheClass)
{
    struct Case
    {
        QString ClassName, ContentType, Mime;
    };
    const std::vector<Case> cases{
        {QString(), u"audio/x-mpegurl"_s, u"audio/x-mpegurl"_s},
        {u"My Player"_s, QString(), u"application/x-my-player-playlist"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ClassName.toStdString());
        publisher.Records.clear();
        Args args;
        args.ClassName = c.ClassName;
        args.ContentType = c.ContentType;
        ASSERT_TRUE(Associate(args));
        const QString className = c.ClassName.isEmpty() ? u"Cantorix"_s : c.ClassName;
        EXPECT_EQ(Value(u".ply"_s), className);
        EXPECT_EQ(Value(u".ply"_s, u"Content Type"_s),
                  c.ContentType.isEmpty() ? std::nullopt : std::optional<QString>(c.ContentType));
        EXPECT_TRUE(registry.KeyExists(HKCR, className + u"\\Shell\\Open\\Command"_s));
        ASSERT_EQ(publisher.Records.size(), 1u);
        EXPECT_EQ(publisher.Records.front().MimeType, c.Mime);
        EXPECT_EQ(publisher.Records.front().ApplicationName, className);
    }
}

// With the running program unknown the keys are still written, with an empty
// path, but the desktop gets no entry that would start nothing.
TEST_F(AssociateFileType, UnknownRunningProgramIsNotPublished)
{
    running.clear();
    ASSERT_TRUE(Associate(Args{}));
    EXPECT_EQ(reg.Log, StartUpLog(QString()));
    EXPECT_TRUE(publisher.Records.empty());
}

// The player's own call, at start-up, over what another program registered.
class PlaylistTypeAtStartUp : public FormFixture
{
};

TEST_F(PlaylistTypeAtStartUp, ClaimsPlyForTheRunningProgramOverAnotherOwner)
{
    int argc = 1;
    char name[] = "core_tests";
    char *argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    const QString program = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    ASSERT_FALSE(program.isEmpty());
    ASSERT_FALSE(program.contains(u' ')) << "the build folder must not hold a blank";

    ASSERT_TRUE(registry->WriteString(HKCR, u".ply"_s, QString(), u"Other.List"_s));
    ASSERT_TRUE(registry->WriteString(HKCR, u".ply"_s, u"Content Type"_s, u"audio/x-other"_s));
    ASSERT_TRUE(
        registry->WriteString(HKCR, u"Cantorix\\Shell\\Enqueue\\Command"_s, QString(), u"kept"_s));
    ASSERT_TRUE(registry->WriteProfileString(u"Extensions"_s, u"ply"_s, u"other ^.ply"_s));
    ASSERT_TRUE(registry->WriteProfileString(u"Extensions"_s, u"txt"_s, u"editor ^.txt"_s));
    Load();

    // What is on disk, read afresh.
    const FileRegistry disk(dir.filePath(u"registry"_s));
    const QString dde = u"Cantorix\\Shell\\Open\\ddeexec"_s;
    const std::vector<std::pair<QString, QString>> expected{
        {u"Cantorix"_s, u"Cantorix"_s},
        {u"Cantorix\\DefaultIcon"_s, program + u",0"_s},
        {u"Cantorix\\QuickView"_s, u"*"_s},
        {u"Cantorix\\Shell\\Open\\Command"_s, program + u" \"%1\""_s},
        {u"Cantorix\\Shell\\Open"_s, u"Open with Cantorix"_s},
        {dde, u"\"%1\""_s},
        {dde + u"\\Application"_s, u"Cantorix"_s},
        {dde + u"\\Topic"_s, u"System"_s},
        {u".ply"_s, u"Cantorix"_s},
        {u"Cantorix\\Shell\\Enqueue\\Command"_s, u"kept"_s},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(disk.ReadString(HKCR, key, QString()), value) << key.toStdString();
    EXPECT_EQ(disk.ReadString(HKCR, u".ply"_s, u"Content Type"_s), std::nullopt);

    QFile winIni(dir.filePath(u"registry/win.ini"_s));
    ASSERT_TRUE(winIni.open(QIODevice::ReadOnly));
    const QByteArray ini = winIni.readAll();
    EXPECT_FALSE(ini.contains("ply=")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("txt=editor ^.txt")) << ini.toStdString();
}

} // namespace
