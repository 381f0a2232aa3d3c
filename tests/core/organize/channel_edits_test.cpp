/*
 * Checks the user's channel edits (renames, hides, moves, splits and merges) as a value that each
 * operation copies instead of changing. Edits are built by chaining the with-methods, written as
 * versioned JSON text by encode and read back by decode. Decoding is strict about the document as
 * a whole but lenient about single parts. The tests also fix how one operation cancels another on
 * the same key, and which orders survive a round trip.
 */
#include <gtest/gtest.h>

#include "core/organize/channel_edits.h"

namespace {

QString editsText(const ChannelEdits& edits)
{
    return edits.encode();
}

// Collects the keys in iteration order, so that tests can check the order of the renames as well
// as their presence.
QList<QString> renameKeys(const ChannelEdits& edits)
{
    QList<QString> keys;
    for (const auto& item : edits.rename())
        keys.append(item.first);
    return keys;
}

} // namespace

// One fault in the document discards all of it. Several of these texts hold a readable "hide"
// list, yet nothing is kept when the version is missing, is 2 or is the text "1", when the closing
// brace is missing, or when something follows it.
TEST(ChannelEdits, UnreadableTextsGiveTheEmptyValue)
{
    const std::optional<QString> cases[] = {
        std::nullopt,
        QString(),
        QStringLiteral("[]"),
        QStringLiteral("{\"hide\":[\"a\"]}"),
        QStringLiteral("{\"v\":2,\"hide\":[\"a\"]}"),
        QStringLiteral("{\"v\":\"1\",\"hide\":[\"a\"]}"),
        QStringLiteral("{\"v\":1,\"hide\":[\"a\"]"),
        QStringLiteral("{\"v\":1,\"hide\":[\"a\"]} x"),
        QStringLiteral("not json"),
        QStringLiteral("1"),
        QStringLiteral("{\"v\":1,\"rename\":{\"d\":nul}}"),
        QStringLiteral("{\"v\":1,\"hide\":[nul]}"),
    };
    for (const std::optional<QString>& text : cases) {
        const ChannelEdits edits = ChannelEdits::decode(text);
        EXPECT_TRUE(edits.isEmpty()) << text.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

// Here the document itself is valid, and a version written as 1.0 counts as 1.
TEST(ChannelEdits, APartOfTheWrongTypeReadsEmptyAndLeavesTheOthers)
{
    const ChannelEdits edits = ChannelEdits::decode(QStringLiteral(
        R"({"v":1.0,"hide":{"a":1},"rename":{"k":"Name"},"split":"x","merge":["y"],"move":{"m":3}})"));
    EXPECT_TRUE(edits.hide().isEmpty());
    EXPECT_TRUE(edits.split().isEmpty());
    EXPECT_TRUE(edits.merge().isEmpty());
    // find returns a null pointer for a missing key, so the test has to stop here before the next
    // line dereferences it.
    ASSERT_NE(edits.rename().find("k"), nullptr);
    EXPECT_EQ(*edits.rename().find("k"), "Name");
    // A move whose inner value is not an object stays, with no dimensions.
    ASSERT_NE(edits.move().find("m"), nullptr);
    EXPECT_TRUE(edits.move().find("m")->isEmpty());
    // One for the rename of "k" and one for the move of "m", which counts even though it has no
    // dimensions.
    EXPECT_EQ(edits.count(), 2);
}

TEST(ChannelEdits, MembersThatAreNotTextsAreReadInTheirTextForm)
{
    // Nested values are written back without spaces. The 24-digit number has to keep every digit,
    // which it would not do if it passed through a double.
    const ChannelEdits edits = ChannelEdits::decode(QStringLiteral(
        R"({"v":1,"rename":{"a":12,"b":1.5,"c":true,"d":null,"e":{ "x" : [1, 2] },"f":123456789012345678901234},)"
        R"("hide":[7,"7",false]})"));
    const std::pair<const char*, const char*> expected[] = {{"a", "12"},
                                                            {"b", "1.5"},
                                                            {"c", "true"},
                                                            {"d", "null"},
                                                            {"e", R"({"x":[1,2]})"},
                                                            {"f", "123456789012345678901234"}};
    for (const auto& [key, text] : expected) {
        ASSERT_NE(edits.rename().find(key), nullptr) << key;
        EXPECT_EQ(*edits.rename().find(key), QString::fromUtf8(text)) << key;
    }
    // The number 7 and the text "7" have the same text form, so the set keeps one of them and
    // three members become two.
    EXPECT_EQ(edits.hide().values(), (QList<QString>{"7", "false"}));
}

TEST(ChannelEdits, StoredFormKeepsMemberAndInsertionOrdersAndSortsHideAndSplit)
{
    // Keys are added out of alphabetical order to tell insertion order from sorted order. "r2" is
    // renamed twice: the second name replaces the first, but the key keeps its place ahead of
    // "r1".
    const ChannelEdits edits = ChannelEdits()
                                   .withMerge("m2", "t")
                                   .withMerge("m1", "t")
                                   .withHidden("k2", true)
                                   .withHidden("k1", true)
                                   .withMove("z", "genre", QStringLiteral("genre:news"))
                                   .withMove("z", "country", QStringLiteral("country:MX"))
                                   .withMove("a", "genre", QStringLiteral("text:Mine"))
                                   .withRename("r2", QStringLiteral("  Two "))
                                   .withRename("r1", QStringLiteral("One"))
                                   .withRename("r2", QStringLiteral("Deux"))
                                   .withSeparated("s\u00e9", {"s\u00e9", "sB"}, std::nullopt);
    // Hide and split are sorted, with "sB" before "sé" because B has the lower code. The accented
    // letter is joined on as a QChar since a raw string literal does not interpret escapes.
    EXPECT_EQ(editsText(edits),
              QStringLiteral(
                  R"({"v":1,"rename":{"r2":"Deux","r1":"One"},"hide":["k1","k2"],)"
                  R"("move":{"z":{"genre":"genre:news","country":"country:MX"},"a":{"genre":"text:Mine"}},)"
                  R"("split":["sB","s)") +
                  QChar(0xe9) + QStringLiteral(R"("],"merge":{"m2":"t","m1":"t"}})"));

    // Read back, hide and split come in their written (sorted) order; everything else as it was.
    OrderedTextSet sortedHide;
    sortedHide.insert("k1");
    sortedHide.insert("k2");
    OrderedTextSet sortedSplit;
    sortedSplit.insert("sB");
    sortedSplit.insert("s\u00e9");
    const ChannelEdits back = ChannelEdits::decode(edits.encode());
    // Only hide and split are replaced in the expected value, so the other parts must come back in
    // their original order.
    EXPECT_EQ(back, edits.copyWith({.hide = sortedHide, .split = sortedSplit}));
    // Equality depends on order: the hidden keys were added as k2, k1 and come back as k1, k2.
    EXPECT_NE(back, edits);
    EXPECT_EQ(renameKeys(back), (QList<QString>{"r2", "r1"}));
    // The text is already sorted, so writing it a second time changes nothing.
    EXPECT_EQ(back.encode(), edits.encode());
    // Parts without entries are left out of the text, but the version is written even then.
    EXPECT_EQ(ChannelEdits().encode(), QStringLiteral(R"({"v":1})"));
}

// The mark must survive both the trimming of names and the JSON round trip, in a key, in a name
// and in a hidden entry.
TEST(ChannelEdits, TextsStartingWithAByteOrderMarkComeBackWhole)
{
    const QString bom(QChar(0xfeff));
    const ChannelEdits edits = ChannelEdits().withRename(bom + "k", bom + "Dos").withHidden(bom + "h", true);
    const ChannelEdits back = ChannelEdits::decode(edits.encode());
    EXPECT_EQ(back, edits);
    ASSERT_NE(back.rename().find(bom + "k"), nullptr);
    EXPECT_EQ(*back.rename().find(bom + "k"), bom + "Dos");
}

// Decoding keeps a moved key with no dimensions, whereas withMove drops the key once its last
// dimension is removed.
TEST(ChannelEdits, AnEmptyInnerMoveCountsAsOneEdit)
{
    const ChannelEdits edits = ChannelEdits::decode(QStringLiteral(R"({"v":1,"move":{"k":{}}})"));
    EXPECT_FALSE(edits.isEmpty());
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.encode(), QStringLiteral(R"({"v":1,"move":{"k":{}}})"));
}

TEST(ChannelEdits, Operations)
{
    const ChannelEdits renamed = ChannelEdits().withRename("a", QStringLiteral(" Uno "));
    EXPECT_EQ(*renamed.rename().find("a"), "Uno");
    // A name that is blank after trimming removes the rename, just as an absent one does.
    EXPECT_TRUE(renamed.withRename("a", QStringLiteral("   ")).rename().isEmpty());
    EXPECT_TRUE(renamed.withRename("a", std::nullopt).isEmpty());

    const ChannelEdits moved = ChannelEdits().withMove("k", "genre", QStringLiteral("genre:news"));
    EXPECT_TRUE(moved.withMove("k", "genre", std::nullopt).isEmpty());
    const ChannelEdits twice = moved.withMove("k", "country", QStringLiteral("country:AR"));
    // Removing one of two dimensions keeps the key with the other one.
    const ChannelEdits countryOnly = twice.withMove("k", "genre", std::nullopt);
    ASSERT_NE(countryOnly.move().find("k"), nullptr);
    EXPECT_EQ(countryOnly.move().find("k")->items(),
              (QList<ChannelEdits::TextMap::Item>{{"country", "country:AR"}}));
    // Removing a move that was never made must not leave an empty entry behind, since that would
    // count as an edit.
    EXPECT_EQ(moved.withMove("other", "genre", std::nullopt), moved);

    // Separating clears what was set on the members before: the merges of "a" and "b" and the
    // renames of "b" and "c" disappear. Only "a", the key given first, takes the new name, trimmed
    // to "Ay".
    const ChannelEdits separated = ChannelEdits()
                                       .withRename("b", QStringLiteral("Bee"))
                                       .withRename("c", QStringLiteral("Sea"))
                                       .withMerge("b", "x")
                                       .withMerge("a", "y")
                                       .withSeparated("a", {"a", "b", "c"}, QStringLiteral(" Ay "));
    EXPECT_EQ(separated.split().values(), (QList<QString>{"a", "b", "c"}));
    EXPECT_TRUE(separated.merge().isEmpty());
    EXPECT_EQ(renameKeys(separated), QList<QString>{"a"});
    EXPECT_EQ(*separated.rename().find("a"), "Ay");
    EXPECT_TRUE(separated.withSeparated("a", {"a"}, QStringLiteral("  ")).rename().isEmpty());

    // Merging cancels the split; unmerging (target = key) leaves splits alone.
    const ChannelEdits merged = separated.withMerge("a", "b");
    EXPECT_EQ(merged.split().values(), (QList<QString>{"b", "c"}));
    EXPECT_EQ(*merged.merge().find("a"), "b");
    const ChannelEdits unmerged = merged.withMerge("b", "b").withMerge("a", "a");
    EXPECT_TRUE(unmerged.merge().isEmpty());
    // Unmerging "a" removes its merge but does not put it back into the split.
    EXPECT_EQ(unmerged.split().values(), (QList<QString>{"b", "c"}));

    // Removing a channel keeps the merges that target it.
    const ChannelEdits intoB =
        ChannelEdits().withMerge("a", "b").withHidden("b", true).withRename("b", QStringLiteral("B"));
    // Takes away the hide and the rename stored under "b". The merge is stored under "a", so it
    // remains.
    const ChannelEdits withoutB = intoB.withoutChannel("b");
    EXPECT_EQ(*withoutB.merge().find("a"), "b");
    // Being the target of a merge does not count as being touched; only a channel's own edits do.
    EXPECT_FALSE(withoutB.touches("b"));
    EXPECT_TRUE(withoutB.touches("a"));
    EXPECT_TRUE(intoB.touches("b"));

    // The receiver never changes.
    EXPECT_EQ(intoB.count(), 3);
}

// Moves count once per channel, not once per dimension: two renames, one hide, one moved key with
// two dimensions and one merge make 5.
TEST(ChannelEdits, CountAddsRenamesHidesMovedKeysSplitsAndMerges)
{
    const ChannelEdits edits = ChannelEdits()
                                   .withRename("a", QStringLiteral("A"))
                                   .withRename("b", QStringLiteral("B"))
                                   .withHidden("c", true)
                                   .withMove("d", "genre", QStringLiteral("genre:news"))
                                   .withMove("d", "country", QStringLiteral("country:US"))
                                   .withMerge("e", "a");
    EXPECT_EQ(edits.count(), 5);
    // The count must be the same after a round trip, so the stored text neither loses nor splits
    // an edit.
    EXPECT_EQ(ChannelEdits::decode(edits.encode()).count(), 5);
}
