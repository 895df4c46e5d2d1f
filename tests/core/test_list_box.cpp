// The list box model: bulk changes are announced once, and removing many
// scattered entries gives the same result as removing them one by one.

#include "playlist/list_box.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

namespace {

QStringList Numbers(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i);
    return items;
}

TEST(ListBoxModel, AppendingAPlaylistIsOneInsertion)
{
    ListBox list(QStringLiteral("List1"));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.AddItems(Numbers(1000));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.rowCount(), 1000);
    EXPECT_EQ(list.data(list.index(999), Qt::DisplayRole).toString(), QStringLiteral("999"));
}

TEST(ListBoxModel, RemovingScatteredEntriesMatchesRemovingThemOneByOne)
{
    std::mt19937 random(7);
    // Few runs take the per-run path, many runs the one-pass path.
    for (const int every : {400, 3, 2}) {
        SCOPED_TRACE(every);
        ListBox list(QStringLiteral("List1"));
        ListBox reference(QStringLiteral("reference"));
        list.AddItems(Numbers(2000));
        reference.AddItems(Numbers(2000));
        std::vector<int> removed;
        for (int i = 0; i < 2000; ++i) {
            // The number each entry keeps goes with it.
            if (i % 5 == 0) {
                list.SetItemData(i, i + 1);
                reference.SetItemData(i, i + 1);
            }
            if (random() % every == 0)
                removed.push_back(i);
            else if (random() % 3 == 0) {
                list.SetSelected(i, true);
                reference.SetSelected(i, true);
            }
        }
        list.RemoveItems(removed);
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            reference.RemoveItem(*it);

        EXPECT_EQ(list.Items(), reference.Items());
        EXPECT_EQ(list.SelectedIndexes(), reference.SelectedIndexes());
        EXPECT_EQ(list.SelCount(), static_cast<int>(reference.SelectedIndexes().size()));
        for (int i = 0; i < list.ListCount(); ++i) {
            ASSERT_EQ(list.ItemData(i), reference.ItemData(i)) << i;
            ASSERT_EQ(list.ItemData(i),
                      list.List(i).toInt() % 5 == 0 ? list.List(i).toInt() + 1 : 0)
                << i;
        }
        EXPECT_EQ(list.rowCount(), reference.rowCount());
    }
}

TEST(ListBoxModel, ManyScatteredRemovalsAreOneResetForTheViews)
{
    ListBox list(QStringLiteral("List1"));
    list.AddItems(Numbers(1000));
    std::vector<int> odd;
    for (int i = 1; i < 1000; i += 2)
        odd.push_back(i);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&list, &QAbstractItemModel::rowsRemoved);
    list.RemoveItems(odd);
    EXPECT_EQ(resets.count() + removals.count(), 1);
    EXPECT_EQ(list.ListCount(), 500);
    EXPECT_EQ(list.List(499), QStringLiteral("998"));
}

TEST(ListBoxModel, OutOfRangeIndexesAreHarmless)
{
    ListBox list(QStringLiteral("List1"));
    list.AddItems(Numbers(2));
    list.RemoveItem(5);
    list.RemoveItem(-1);
    list.SetSelected(9, true);
    list.SetSelectedRange(-3, 40, true);
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.SelCount(), 2);
    EXPECT_TRUE(list.List(7).isEmpty());
    list.AddItem(QStringLiteral("x"), 99);
    EXPECT_EQ(list.List(2), QStringLiteral("x"));
    list.MoveItem(0, 3);
    list.MoveItem(-1, 0);
    EXPECT_EQ(list.Items(),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x")}));
}

// A move is one notice that a view can apply, and ends as removing the entry
// and adding it back would: same order, the moved entry unselected, the
// others' selection kept.
TEST(ListBoxModel, MovingAnEntryMatchesRemovingAndAddingIt)
{
    const std::pair<int, int> moves[] = {{2, 3}, {3, 2}, {0, 4}, {4, 0}, {1, 1}};
    for (const auto &[from, to] : moves) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(from).arg(to).toStdString());
        ListBox list(QStringLiteral("List1"));
        ListBox reference(QStringLiteral("reference"));
        for (ListBox *box : {&list, &reference}) {
            box->AddItems(Numbers(5));
            box->SetSelected(from, true);
            box->SetSelected(from == 0 ? 1 : 0, true);
        }
        const QString moved = reference.List(from);
        reference.RemoveItem(from);
        reference.AddItem(moved, to);

        QSignalSpy moveNotices(&list, &QAbstractItemModel::rowsMoved);
        list.MoveItem(from, to);
        EXPECT_EQ(list.Items(), reference.Items());
        EXPECT_EQ(list.SelectedIndexes(), reference.SelectedIndexes());
        EXPECT_EQ(list.SelCount(), reference.SelCount());
        EXPECT_EQ(moveNotices.count(), from == to ? 0 : 1);
        EXPECT_EQ(list.data(list.index(to), Qt::DisplayRole).toString(), moved);
    }
}

} // namespace
