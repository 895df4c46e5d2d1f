// SettingsReg_: saving a string, deleting a value, deleting a whole
// key branch deepest first, and the warning boxes, over the real file-backed
// registry on a temporary folder.

#include "app/settings_reg.h"
#include "fake_message_boxes.h"
#include "file_registry.h"
#include "recording_registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace SettingsReg_;

namespace {

constexpr unsigned HKCR = RegistryRoot::ClassesRoot;
constexpr unsigned HKLM = RegistryRoot::LocalMachine;
constexpr unsigned UnknownRoot = 0x80000003u; // HKEY_USERS: not kept here

const QString SaveFailed =
    u"An error occurred attempting to save a setting to the Windows Registry."_s;
const QString DeleteValueFailed =
    u"An error occurred attempting to delete a setting from the Windows Registry."_s;
const QString DeleteKeyFailed =
    u"An error occurred attempting to delete a key from the Windows Registry."_s;

class SettingsReg : public ::testing::Test
{
protected:
    SettingsReg() : registry(std::make_unique<FileRegistry>(dir.path())), recorder(*registry) {}

    // A fresh registry object on the same folder: what is on disk.
    std::unique_ptr<FileRegistry> Reopen() { return std::make_unique<FileRegistry>(dir.path()); }

    // Exactly one box was shown, with the exact text and every property.
    void ExpectOneWarning(const QString &text)
    {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const MessageBoxRequest &box = boxes.Last();
        EXPECT_EQ(box.Text, text);
        EXPECT_EQ(box.Caption, u"Cantorix"_s);
        EXPECT_EQ(box.Icon, MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, MsgButtons::Ok);
        EXPECT_EQ(box.DefaultButton, 0);
        EXPECT_TRUE(box.Foreground);
        EXPECT_TRUE(box.SystemModal);
    }

    QTemporaryDir dir;
    std::unique_ptr<FileRegistry> registry;
    RecordingRegistry recorder;
    FakeMessageBoxes boxes;
};

// ---- SaveRegistryString -------------------------------------------------------

TEST_F(SettingsReg, SaveCreatesEveryMissingLevel)
{
    ASSERT_TRUE(SaveRegistryString(recorder, boxes, HKCR, u"Cantorix\\Shell\\Open\\Command"_s,
                                   QString(), u"\"/usr/bin/cantorix\" \"%1\""_s, false));
    EXPECT_TRUE(boxes.Shown().empty());

    const auto disk = Reopen();
    for (const QString &key : {u"Cantorix"_s, u"Cantorix\\Shell"_s, u"Cantorix\\Shell\\Open"_s,
                               u"Cantorix\\Shell\\Open\\Command"_s}) {
        EXPECT_TRUE(disk->KeyExists(HKCR, key)) << key.toStdString();
    }
    EXPECT_EQ(disk->ReadString(HKCR, u"Cantorix\\Shell\\Open\\Command"_s, QString()),
              u"\"/usr/bin/cantorix\" \"%1\""_s);
}

TEST_F(SettingsReg, SaveIntoAnExistingKeyKeepsItsOtherValues)
{
    ASSERT_TRUE(
        SaveRegistryString(recorder, boxes, HKCR, u".ply"_s, QString(), u"Cantorix"_s, false));
    ASSERT_TRUE(SaveRegistryString(recorder, boxes, HKCR, u".PLY"_s, u"Content Type"_s,
                                   u"audio/x-cantorix"_s, false));
    ASSERT_TRUE(SaveRegistryString(recorder, boxes, HKCR, u".ply"_s, QString(), u"Other"_s, false));

    const auto disk = Reopen();
    EXPECT_EQ(disk->ReadString(HKCR, u".ply"_s, QString()), u"Other"_s);
    EXPECT_EQ(disk->ReadString(HKCR, u".ply"_s, u"content type"_s), u"audio/x-cantorix"_s);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SettingsReg, SaveFailureShowsTheWarningUnlessQuiet)
{
    EXPECT_FALSE(
        SaveRegistryString(recorder, boxes, UnknownRoot, u"Cantorix"_s, QString(), u"x"_s, false));
    ExpectOneWarning(SaveFailed);

    boxes.Clear();
    EXPECT_FALSE(
        SaveRegistryString(recorder, boxes, UnknownRoot, u"Cantorix"_s, QString(), u"x"_s, true));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SettingsReg, SaveFailsWhenTheRegistryCannotBeWritten)
{
    // The registry's folder is a file: nothing can be stored there.
    const QString blocked = dir.filePath(u"blocked"_s);
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileRegistry unwritable(blocked);
    RecordingRegistry wrapped(unwritable);

    EXPECT_FALSE(SaveRegistryString(wrapped, boxes, HKCR, u"Cantorix"_s, QString(), u"x"_s, false));
    ExpectOneWarning(SaveFailed);
    EXPECT_FALSE(unwritable.KeyExists(HKCR, u"Cantorix"_s));
}

// ---- DeleteRegistryValue ----------------------------------------------------------

TEST_F(SettingsReg, DeleteValueRemovesANamedValueOrTheDefault)
{
    ASSERT_TRUE(registry->WriteString(HKCR, u".ply"_s, QString(), u"Cantorix"_s));
    ASSERT_TRUE(registry->WriteString(HKCR, u".ply"_s, u"Content Type"_s, u"audio/x"_s));

    EXPECT_TRUE(DeleteRegistryValue(recorder, boxes, HKCR, u".ply"_s, u"Content Type"_s, false));
    EXPECT_TRUE(DeleteRegistryValue(recorder, boxes, HKCR, u".ply"_s, QString(), false));
    EXPECT_TRUE(boxes.Shown().empty());

    const auto disk = Reopen();
    EXPECT_TRUE(disk->KeyExists(HKCR, u".ply"_s)); // the key itself stays
    EXPECT_EQ(disk->ReadString(HKCR, u".ply"_s, u"Content Type"_s), std::nullopt);
    EXPECT_EQ(disk->ReadString(HKCR, u".ply"_s, QString()), std::nullopt);
}

TEST_F(SettingsReg, DeleteValueFailsOnAMissingValueOrKey)
{
    ASSERT_TRUE(registry->WriteString(HKCR, u".ply"_s, u"Kept"_s, u"yes"_s));

    struct Case
    {
        const char *what;
        QString key;
        QString value;
    };
    const Case cases[] = {
        {"missing value", u".ply"_s, u"Content Type"_s},
        {"missing default value", u".ply"_s, QString()},
        {"missing key", u"Nowhere"_s, u"Kept"_s},
        {"missing key below an existing one", u".ply\\Sub"_s, u"Kept"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        EXPECT_FALSE(DeleteRegistryValue(recorder, boxes, HKCR, c.key, c.value, false));
        ExpectOneWarning(DeleteValueFailed);

        boxes.Clear();
        EXPECT_FALSE(DeleteRegistryValue(recorder, boxes, HKCR, c.key, c.value, true));
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_FALSE(registry->KeyExists(HKCR, u"Nowhere"_s)); // not created by the attempt
    EXPECT_EQ(Reopen()->ReadString(HKCR, u".ply"_s, u"Kept"_s), u"yes"_s);
}

// ---- DeleteRegistryKey ----------------------------------------------------------

class SettingsRegBranch : public SettingsReg
{
protected:
    void SetUp() override
    {
        // Cantorix
        //   Shell (value)
        //     Open (value)
        //       Command (value)
        //       ddeexec
        //         Application, Topic
        //     Print
        //   DefaultIcon (value)
        // Other (a sibling that must stay)
        for (const QString &key :
             {u"Cantorix\\Shell\\Open\\ddeexec\\Application"_s,
              u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s, u"Cantorix\\Shell\\Print"_s,
              u"Other\\Child"_s, u"CantorixPlus"_s}) {
            ASSERT_TRUE(registry->CreateKey(HKCR, key));
        }
        ASSERT_TRUE(registry->WriteString(HKCR, u"Cantorix\\Shell"_s, QString(), u"open"_s));
        ASSERT_TRUE(registry->WriteString(HKCR, u"Cantorix\\Shell\\Open"_s, QString(), u"Open"_s));
        ASSERT_TRUE(
            registry->WriteString(HKCR, u"Cantorix\\Shell\\Open\\Command"_s, QString(), u"x"_s));
        ASSERT_TRUE(registry->WriteString(HKCR, u"Cantorix\\DefaultIcon"_s, QString(), u"i"_s));
        ASSERT_TRUE(registry->WriteString(HKCR, u"Cantorix"_s, u"Name"_s, u"c"_s));
    }
};

TEST_F(SettingsRegBranch, DeletesTheWholeBranchDeepestFirst)
{
    ASSERT_TRUE(DeleteRegistryKey(recorder, boxes, HKCR, u"Cantorix"_s, false));
    EXPECT_TRUE(boxes.Shown().empty());

    // Collected: the key, then each key's children (in the registry's order)
    // appended as the recursion reaches it; deleted from the last to the first.
    const QStringList expected = {
        u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s,
        u"Cantorix\\Shell\\Open\\ddeexec\\Application"_s,
        u"Cantorix\\Shell\\Open\\ddeexec"_s,
        u"Cantorix\\Shell\\Open\\Command"_s,
        u"Cantorix\\Shell\\Print"_s,
        u"Cantorix\\Shell\\Open"_s,
        u"Cantorix\\Shell"_s,
        u"Cantorix\\DefaultIcon"_s,
        u"Cantorix"_s,
    };
    EXPECT_EQ(recorder.Deleted, expected) << recorder.Deleted.join(u" | "_s).toStdString();

    // Every key goes after every key below it.
    for (qsizetype i = 0; i < recorder.Deleted.size(); ++i) {
        for (qsizetype j = i + 1; j < recorder.Deleted.size(); ++j) {
            EXPECT_FALSE(recorder.Deleted[j].startsWith(recorder.Deleted[i] + u'\\'))
                << recorder.Deleted[i].toStdString() << " before "
                << recorder.Deleted[j].toStdString();
        }
    }

    const auto disk = Reopen();
    EXPECT_FALSE(disk->KeyExists(HKCR, u"Cantorix"_s));
    EXPECT_TRUE(disk->KeyExists(HKCR, u"Other\\Child"_s));
    EXPECT_TRUE(disk->KeyExists(HKCR, u"CantorixPlus"_s));
    EXPECT_EQ(disk->SubKeys(HKCR, QString()), (QStringList{u"CantorixPlus"_s, u"Other"_s}));
}

TEST_F(SettingsRegBranch, DeletesAnInnerBranchAndALeaf)
{
    ASSERT_TRUE(
        DeleteRegistryKey(recorder, boxes, HKCR, u"cantorix\\SHELL\\open\\DDEEXEC"_s, true));
    EXPECT_EQ(recorder.Deleted, (QStringList{u"cantorix\\SHELL\\open\\DDEEXEC\\Topic"_s,
                                             u"cantorix\\SHELL\\open\\DDEEXEC\\Application"_s,
                                             u"cantorix\\SHELL\\open\\DDEEXEC"_s}));
    recorder.Deleted.clear();
    ASSERT_TRUE(DeleteRegistryKey(recorder, boxes, HKCR, u"Cantorix\\Shell\\Print"_s, false));
    EXPECT_EQ(recorder.Deleted, QStringList{u"Cantorix\\Shell\\Print"_s});
    EXPECT_TRUE(boxes.Shown().empty());

    const auto disk = Reopen();
    EXPECT_FALSE(disk->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\ddeexec"_s));
    EXPECT_FALSE(disk->KeyExists(HKCR, u"Cantorix\\Shell\\Print"_s));
    EXPECT_EQ(disk->ReadString(HKCR, u"Cantorix\\Shell\\Open\\Command"_s, QString()), u"x"_s);
}

TEST_F(SettingsRegBranch, AMissingKeyFailsWithTheWarningUnlessQuiet)
{
    for (const QString &key :
         {u"Nowhere"_s, u"Cantorix\\Nowhere"_s, u"Cantorix\\Shell\\Open\\Command\\X"_s}) {
        SCOPED_TRACE(key.toStdString());
        boxes.Clear();
        recorder.Deleted.clear();
        EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, key, false));
        ExpectOneWarning(DeleteKeyFailed);
        EXPECT_TRUE(recorder.Deleted.isEmpty());

        boxes.Clear();
        EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, key, true));
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_TRUE(Reopen()->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s));
}

TEST_F(SettingsRegBranch, AnUnknownRootFails)
{
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, UnknownRoot, u"Cantorix"_s, false));
    ExpectOneWarning(DeleteKeyFailed);
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKLM, u"Cantorix"_s, true));
    EXPECT_TRUE(registry->KeyExists(HKCR, u"Cantorix"_s));
}

TEST_F(SettingsRegBranch, TheRootItselfIsNeverDeleted)
{
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, QString(), true));
    EXPECT_TRUE(recorder.Deleted.isEmpty());
    EXPECT_TRUE(Reopen()->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\Command"_s));
}

TEST_F(SettingsRegBranch, AKeyThatCannotBeEnumeratedStopsTheCollectionAndDeletesNothing)
{
    recorder.FailSubKeysOf = {u"Cantorix\\Shell\\Open"_s};
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, u"Cantorix"_s, false));
    ExpectOneWarning(DeleteKeyFailed);
    EXPECT_TRUE(recorder.Deleted.isEmpty());
    EXPECT_TRUE(Reopen()->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s));
}

TEST_F(SettingsRegBranch, AFailedDeletionEndsTheLoopAndKeepsWhatWasDeleted)
{
    recorder.FailDeleteOf = {u"Cantorix\\Shell\\Open\\Command"_s};
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, u"Cantorix"_s, false));
    ExpectOneWarning(DeleteKeyFailed);
    EXPECT_EQ(recorder.Deleted, (QStringList{u"Cantorix\\Shell\\Open\\ddeexec\\Topic"_s,
                                             u"Cantorix\\Shell\\Open\\ddeexec\\Application"_s,
                                             u"Cantorix\\Shell\\Open\\ddeexec"_s,
                                             u"Cantorix\\Shell\\Open\\Command"_s}));
    const auto disk = Reopen();
    EXPECT_FALSE(disk->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\ddeexec"_s));
    EXPECT_TRUE(disk->KeyExists(HKCR, u"Cantorix\\Shell\\Open\\Command"_s));
    EXPECT_TRUE(disk->KeyExists(HKCR, u"Cantorix\\Shell\\Print"_s));

    // The module's list, depth and failure mark start afresh on the next call.
    recorder.FailDeleteOf.clear();
    recorder.Deleted.clear();
    boxes.Clear();
    EXPECT_TRUE(DeleteRegistryKey(recorder, boxes, HKCR, u"Cantorix"_s, false));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(recorder.Deleted.size(), 6);
    EXPECT_FALSE(Reopen()->KeyExists(HKCR, u"Cantorix"_s));
}

TEST_F(SettingsReg, ASubkeyNameLongerThanTheEnumerationBufferEndsTheEnumeration)
{
    // 511 characters fit the 512-character buffer with the terminating one;
    // 512 do not, and the enumeration ends there, so its parent keeps a
    // subkey and cannot be deleted.
    const QString fits(511, u'a');
    const QString tooLong(512, u'b');
    ASSERT_TRUE(registry->CreateKey(HKCR, u"Fits\\"_s + fits));
    ASSERT_TRUE(registry->CreateKey(HKCR, u"Long\\a"_s));
    ASSERT_TRUE(registry->CreateKey(HKCR, u"Long\\"_s + tooLong));
    ASSERT_TRUE(registry->CreateKey(HKCR, u"Long\\c"_s));

    EXPECT_TRUE(DeleteRegistryKey(recorder, boxes, HKCR, u"Fits"_s, true));
    recorder.Deleted.clear();
    EXPECT_FALSE(DeleteRegistryKey(recorder, boxes, HKCR, u"Long"_s, true));
    EXPECT_EQ(recorder.Deleted, (QStringList{u"Long\\a"_s, u"Long"_s}));
    const auto disk = Reopen();
    EXPECT_FALSE(disk->KeyExists(HKCR, u"Fits"_s));
    EXPECT_TRUE(disk->KeyExists(HKCR, u"Long\\c"_s));
}

TEST_F(SettingsReg, DeletedValuesGoWithTheirKeys)
{
    ASSERT_TRUE(SaveRegistryString(recorder, boxes, HKLM, u"SOFTWARE\\Cantorix\\MRU\\MRU Entries"_s,
                                   u"File1"_s, u"/music/a.ply"_s, false));
    ASSERT_TRUE(DeleteRegistryKey(recorder, boxes, HKLM, u"SOFTWARE\\Cantorix"_s, false));
    ASSERT_TRUE(SaveRegistryString(recorder, boxes, HKLM, u"SOFTWARE\\Cantorix\\MRU\\MRU Entries"_s,
                                   u"File2"_s, u"/music/b.ply"_s, false));
    const auto disk = Reopen();
    EXPECT_EQ(disk->ReadString(HKLM, u"SOFTWARE\\Cantorix\\MRU\\MRU Entries"_s, u"File1"_s),
              std::nullopt);
    EXPECT_EQ(disk->ReadString(HKLM, u"SOFTWARE\\Cantorix\\MRU\\MRU Entries"_s, u"File2"_s),
              u"/music/b.ply"_s);
    EXPECT_TRUE(disk->KeyExists(HKLM, u"SOFTWARE"_s));
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
