// The recent playlists: the registry slots, the menu items and their
// numbering, and a click on an entry.

#include "form_fixture.h"
#include "playlist/cmru.h"
#include "services/registry.h"

#include <QDir>
#include <QFile>

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\Cantorix\\MRU\\MRU Entries");

class RecentList : public FormFixture
{
protected:
    QStringList Shown() const
    {
        QStringList captions;
        for (size_t i = 1; i < form->mnuFileMRU.size(); ++i) {
            if (form->mnuFileMRU[i]->Visible())
                captions << form->mnuFileMRU[i]->Caption();
        }
        return captions;
    }
    QString Slot(int n) const
    {
        return registry
            ->ReadString(RegistryRoot::LocalMachine, kKey, QStringLiteral("MRU%1").arg(n))
            .value_or(QString());
    }
    QString Playlist(const QString &name)
    {
        return WritePlaylist(name, "/m/" + name.toUtf8() + ".mp3\r\n");
    }
};

TEST_F(RecentList, EmptyRegistryHidesTheSeparatorAndEveryEntry)
{
    Load();
    for (MenuItem *item : form->mnuFileMRU)
        EXPECT_FALSE(item->Visible()) << item->Name().toStdString();
}

TEST_F(RecentList, NewestFirstAtMostFourAndAReadEntryMovesToTheTop)
{
    Load();
    QStringList lists;
    for (const char *name : {"one.ply", "two.ply", "three.ply", "four.ply", "five.ply"})
        lists << Playlist(QString::fromLatin1(name));
    for (const QString &list : lists)
        form->ListReader().ReadFileToList(*form->List2, list);

    EXPECT_TRUE(form->mnuFileMRU[0]->Visible());
    EXPECT_EQ(Shown(),
              (QStringList{QStringLiteral("&1. ") + lists[4], QStringLiteral("&2. ") + lists[3],
                           QStringLiteral("&3. ") + lists[2], QStringLiteral("&4. ") + lists[1]}));
    EXPECT_EQ(form->mnuFileMRU[1]->Tag(), QStringLiteral("File length: 17"));

    // The third moves to the top; the others renumber.
    form->ListReader().ReadFileToList(*form->List2, lists[2]);
    EXPECT_EQ(Shown(),
              (QStringList{QStringLiteral("&1. ") + lists[2], QStringLiteral("&2. ") + lists[4],
                           QStringLiteral("&3. ") + lists[3], QStringLiteral("&4. ") + lists[1]}));

    // The list lives in the registry: the next start shows it again.
    Restart();
    EXPECT_EQ(Shown().size(), 4);
    EXPECT_EQ(Slot(1), lists[2]);
}

TEST_F(RecentList, PathsDifferingOnlyInCaseAreOneEntry)
{
    Load();
    CMRU &mru = *form->mMRU;
    mru.SetMRUList(QStringLiteral("C:\\LISTS\\A.PLY"), QStringLiteral("t1"));
    mru.SetMRUList(QStringLiteral("C:\\Lists\\b.ply"), QStringLiteral("t2"));
    mru.SetMRUList(QStringLiteral("C:\\Lists\\a.ply"), QStringLiteral("t3"));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("&1. C:\\Lists\\a.ply"),
                                    QStringLiteral("&2. C:\\Lists\\b.ply")}));
    EXPECT_EQ(form->mnuFileMRU[1]->Tag(), QStringLiteral("t3"));
}

TEST_F(RecentList, FreeSlotsCloseUpInTheMenuAndOddValuesCountAsFree)
{
    // Slots 1 and 3 used, 2 empty, 4 a value that is not text.
    QDir().mkpath(dir.filePath(QStringLiteral("registry")));
    QFile file(dir.filePath(QStringLiteral("registry/HKEY_LOCAL_MACHINE.reg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Cantorix\\MRU\\MRU Entries]\r\n"
               "\"MRU1\"=\"/l/first.ply\"\r\n\"MRU2\"=\"\"\r\n\"MRU3\"=\"/l/third.ply\"\r\n"
               "\"MRU4\"=hex(3):2f,6c\r\n");
    file.close();
    registry = std::make_unique<FileRegistry>(dir.filePath(QStringLiteral("registry")));
    form = std::make_unique<frmMain>(Services());
    Load();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("&1. /l/first.ply"),
                                    QStringLiteral("&2. /l/third.ply")}));

    form->mMRU->SetMRUList(QStringLiteral("/l/new.ply"), QStringLiteral("tag"));
    EXPECT_EQ(Slot(1), QStringLiteral("/l/new.ply"));
    EXPECT_EQ(Slot(2), QStringLiteral("/l/first.ply"));
    EXPECT_EQ(Slot(3), QStringLiteral("/l/third.ply"));
    EXPECT_TRUE(Slot(4).isEmpty());
}

TEST_F(RecentList, ClickingAnEntryAsksWhenUnsavedThenAppendsThatPlaylist)
{
    Load();
    Fill({QStringLiteral("/m/x.mp3")});
    const QString list = Playlist(QStringLiteral("party.ply"));
    const QString gone = Playlist(QStringLiteral("gone.ply"));
    form->mMRU->SetMRUList(QStringLiteral(""), QString()); // start the menu afresh
    form->mMRU->SetMRUList(gone, QStringLiteral("t"));
    form->mMRU->SetMRUList(list, QStringLiteral("t"));
    QFile::remove(gone);

    form->RemoveMenu->Click(); // nothing selected; now unsaved
    boxes.Answer(MsgResult::No);
    form->mnuFileMRU[1]->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral(
                  "Do you wish to save your current playlist configuration before continuing?"));
    EXPECT_EQ(DisplayNames(),
              (QStringList{QStringLiteral("x.mp3"), QStringLiteral("party.ply.mp3")}));
    EXPECT_TRUE(form->PlayMenu->Enabled());

    // A file that has gone adds nothing and keeps its place.
    form->mnuFileMRU[2]->Click();
    EXPECT_EQ(form->List1->ListCount(), 2);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("&1. ") + list, QStringLiteral("&2. ") + gone}));
}

} // namespace
