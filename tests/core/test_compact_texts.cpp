// The compact text buffer behind the playlist: every text comes back exactly
// as it went in, through inserts, removals and the compaction they cause.

#include "playlist/compact_texts.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One- and two-byte texts side by side, with the characters most likely to
// be mangled by a narrowing or a misaligned copy.
QStringList AwkwardTexts()
{
    return {
        QString(),
        QStringLiteral("/music/a.mp3"),
        QStringLiteral("/música/Ça ÿ.wav"),           // Latin-1, one byte each
        QStringLiteral("/音楽/曲.mp3"),               // two bytes each
        QStringLiteral("/x/\U0001F3B5.ogg"),          // a surrogate pair
        QString(QChar(0xD800)) + QStringLiteral("z"), // a lone surrogate
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QString(QChar(0x0100)), // the first two-byte character
        QString(QChar(0x00FF)), // the last one-byte character
        QString(40000, QChar(u'q')),
    };
}

TEST(CompactTexts, EveryTextComesBackExactly)
{
    const QStringList texts = AwkwardTexts();
    CompactTexts compact;
    for (const QString &text : texts)
        compact.append(text);
    ASSERT_EQ(compact.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(compact.at(i), texts.at(i));
        EXPECT_EQ(compact.at(i).size(), texts.at(i).size());
    }
    EXPECT_EQ(CompactTexts::fromStringList(texts).toStringList(), texts);
}

// Random edits on the compact buffer and on a QStringList side by side; enough
// removals to cross the compaction threshold many times over.
TEST(CompactTexts, RandomEditsMatchAStringList)
{
    const QStringList pool = AwkwardTexts();
    std::mt19937 random(11);
    CompactTexts compact;
    QStringList reference;
    const auto pick = [&] { return pool.at(static_cast<qsizetype>(random() % pool.size())); };
    for (int step = 0; step < 20000; ++step) {
        const auto n = reference.size();
        switch (random() % 6) {
        case 0:
        case 1: {
            const QString text = pick();
            compact.append(text);
            reference.append(text);
            break;
        }
        case 2: {
            const auto at = n == 0 ? 0 : static_cast<qsizetype>(random() % (n + 1));
            const QString text = pick();
            compact.insert(at, text);
            reference.insert(at, text);
            break;
        }
        case 3:
            if (n > 0) {
                const auto at = static_cast<qsizetype>(random() % n);
                compact.removeAt(at);
                reference.removeAt(at);
            }
            break;
        case 4:
            if (n > 0) {
                const auto first = static_cast<qsizetype>(random() % n);
                const auto count = static_cast<qsizetype>(random() % (n - first + 1));
                compact.remove(first, count);
                reference.remove(first, count);
            }
            break;
        default: {
            std::vector<int> indexes;
            for (int i = 0; i < n; ++i) {
                if (random() % 4 == 0)
                    indexes.push_back(i);
            }
            compact.removeIndexes(indexes);
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
                reference.removeAt(*it);
            break;
        }
        }
        ASSERT_EQ(compact.size(), reference.size()) << "step " << step;
    }
    EXPECT_EQ(compact.toStringList(), reference);

    CompactTexts more = CompactTexts::fromStringList(pool);
    more.removeAt(1);
    compact.append(more);
    QStringList expected = reference;
    QStringList rest = pool;
    rest.removeAt(1);
    expected.append(rest);
    EXPECT_EQ(compact.toStringList(), expected);

    compact.clear();
    EXPECT_TRUE(compact.isEmpty());
    compact.append(QStringLiteral("after"));
    EXPECT_EQ(compact.toStringList(), QStringList{QStringLiteral("after")});
}

} // namespace
