/*
 * Pins down the JSON text in which a guide is stored: the exact bytes written, what survives a
 * round trip, which odd rows are skipped on reading and which inputs raise EpgFormatError. Under
 * "c" lie rows of id, names and icon; under "p" each channel id leads to rows of start and stop in
 * milliseconds, title, description, category, icon and a trailing 1 when the flag is set. Failures
 * are compared by message through formatErrorOf, so a changed wording breaks these tests.
 */
#include "core/epg/epg_guide.h"

#include <gtest/gtest.h>

namespace {

EpgTime ms(qint64 millis)
{
    // The result is dereferenced unchecked, so pass only milliseconds that fromMillis can
    // represent.
    return *EpgTime::fromMillis(millis);
}

// Gives a null QString when parsing succeeds, which is why accepted inputs are compared with
// QString() below.
QString formatErrorOf(const QByteArray& json)
{
    try {
        EpgGuide::fromJson(json);
    } catch (const EpgFormatError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(EpgGuideJson, SmallGuideMatchesItsText)
{
    // The second programme of c1 starts earlier, so its row is written first. Microseconds are
    // floored to milliseconds: -1500 becomes -2, not -1, and 999 becomes 0. c3 has no channel row,
    // yet its programmes are kept.
    const EpgGuide guide(
        {EpgChannel{"c1", {"Uno", "Eins \"1\""}, {"http://logo/1.png"}}, EpgChannel{"c2", {}, {}}},
        {{"c1",
          {Programme{ms(1000), ms(2000), "Noticias\n", {"Día"}, {"news"}, {"i.png"}, false},
           Programme{EpgTime::fromMicros(-1500), EpgTime::fromMicros(999), "Antes", {}, {}, {}, true}}},
         {"c3", {Programme{ms(5), ms(6), "Sin canal \u0001", {}, {}, {}, false}}}});
    EXPECT_EQ(
        QString::fromUtf8(guide.toJson()),
        QStringLiteral(
            R"({"c":[["c1",["Uno","Eins \"1\""],"http://logo/1.png"],["c2",[],null]],)"
            R"("p":{"c1":[[-2,0,"Antes",null,null,null,1],[1000,2000,"Noticias\n","Día","news","i.png"]],)"
            R"("c3":[[5,6,"Sin canal \u0001",null,null,null]]}})"));
}

TEST(EpgGuideJson, RoundTripKeepsEverything)
{
    // A surrogate without its partner has no UTF-8 form and comes back as U+FFFD, so channel z
    // cannot be compared with its original.
    const QString lone = QString(QChar(0xD800)) + "x";
    const EpgGuide guide({EpgChannel{"a", {"Ä", "b"}, {"i"}}, EpgChannel{"z", {lone}, {}}},
                         {{"a",
                           {Programme{ms(-86'400'000), ms(-3'600'000), "1969", {"old"}, {}, {}, false},
                            Programme{ms(0), ms(60'000), "Evento", {}, {"Deportes"}, {}, true},
                            Programme{ms(60'000), ms(120'000), "🙂 emoji", {""}, {""}, {"x"}, false}}}});
    const EpgGuide back = EpgGuide::fromJson(guide.toJson());
    EXPECT_EQ(back.channels()[0], guide.channels()[0]);
    EXPECT_EQ(back.channels()[1].displayNames, QStringList{QStringLiteral("\uFFFDx")}); // a lone surrogate
    EXPECT_EQ(back.programmesFor("a"), guide.programmesFor("a"));
    EXPECT_EQ(back.programmeIds(), guide.programmeIds());
    // The first trip has already replaced the surrogate, so from here on writing and reading must
    // be stable.
    EXPECT_EQ(back.toJson(), EpgGuide::fromJson(back.toJson()).toJson());
}

TEST(EpgGuideJson, ReadsLeniently)
{
    // A programme row needs integer literals for start and stop and a text as title, so even 1e3
    // is dropped although it is a whole number. Optional fields of another type, such as the
    // category 7, read as absent, and a flag other than 1 reads as false.
    const EpgGuide guide = EpgGuide::fromJson(R"({
        "p": {
            "a": [[1, 2, "ok"], [1, 2], [1.5, 2, "fraction"], [1e3, 2000, "exponent"], ["1", 2, "text"],
                  [3, 4, "full", "d", "c", "i", 1, "extra"], [5, 6, "flag 2", null, 7, null, 2], "row"],
            "b": "not a list",
            "e": [[1, 2, 3]],
            "d": [[10, 20, "first"]],
            "d": [[30, 40, "second"]]
        },
        "x": 1,
        "c": [["a", ["A", 1, null, "B"], "icon"], ["b"], [1, ["x"]], ["c", "names", 5], "row",
              ["a", ["Again"]]]
    })");
    // Row ["b"] lacks a names element and [1, ["x"]] has no text id, so both are dropped. Row c
    // stays, with no names, because its second element is present but not a list.
    ASSERT_EQ(guide.channels().size(), 2);
    EXPECT_EQ(guide.channels()[0], (EpgChannel{"a", {"Again"}, {}})); // a later row replaces
    EXPECT_EQ(guide.channels()[1], (EpgChannel{"c", {}, {}}));
    const QList<Programme> a = guide.programmesFor("a");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], (Programme{ms(1), ms(2), "ok", {}, {}, {}, false}));
    EXPECT_EQ(a[1], (Programme{ms(3), ms(4), "full", {"d"}, {"c"}, {"i"}, true}));
    EXPECT_EQ(a[2], (Programme{ms(5), ms(6), "flag 2", {}, {}, {}, false}));
    EXPECT_EQ(guide.programmeIds(), (QStringList{"a", "d"})); // empty lists are not stored
    // A repeated key replaces the earlier list instead of extending it.
    ASSERT_EQ(guide.programmesFor("d").size(), 1);
    EXPECT_EQ(guide.programmesFor("d")[0].title, "second");
}

TEST(EpgGuideJson, FailuresCarryTheirText)
{
    EXPECT_EQ(formatErrorOf("[1,2]"), "La guía guardada no es un objeto.");
    EXPECT_EQ(formatErrorOf("\"text\""), "La guía guardada no es un objeto.");
    EXPECT_EQ(formatErrorOf("{\"c\":[}"), "La guía guardada no es JSON válido.");
    EXPECT_EQ(formatErrorOf(""), "La guía guardada no es JSON válido.");
    // Times may reach 8640000000000000 milliseconds on either side of zero; one more fails.
    // 18446744073709551615 is 2^64 - 1, which would turn into an acceptable -1 if it wrapped to a
    // signed value.
    const QString range = "La guía guardada tiene una hora fuera del intervalo posible.";
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[8640000000000001,0,"t"]]}})"), range);
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[0,-8640000000000001,"t"]]}})"), range);
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[0,99999999999999999999999,"t"]]}})"), range);
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[0,18446744073709551615,"t"]]}})"), range);
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[8640000000000000,-8640000000000000,"t"]]}})"), QString());
    // A row that is not read never fails the guide, whatever its numbers.
    EXPECT_EQ(formatErrorOf(R"({"p":{"a":[[0,99999999999999999999999]]}})"), QString());
}

TEST(EpgGuideJson, EscapedTextsAreDecoded)
{
    struct Row {
        const char* json; // a title
        const char* text; // null: the guide is not JSON
    };
    // In the surrogate pair, D83D contributes 0x3D * 0x400 and DE00 contributes 0x200; added to
    // 0x10000 they give U+1F600, the four UTF-8 bytes expected here.
    const Row rows[] = {
        {R"("plain")", "plain"},
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("caf\u00e9 \u00C9")", "café É"},
        {R"("x\ud83d\ude00y")", "x\xF0\x9F\x98\x80y"},
        {R"("ends with \\")", "ends with \\"},
        {R"("\ud83d")", nullptr},
        {R"("\ude00")", nullptr},
        {R"("\ud83dx")", nullptr},
        {R"("\u12g4")", nullptr},
        {R"("\x")", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        // The same literal serves as channel id, display name and programme title, so all three
        // places must decode it alike.
        const QByteArray json = QByteArray(R"({"c":[[)") + row.json + R"(,[)" + row.json +
                                R"(],null]],"p":{"a":[[0,1,)" + row.json + "]]}}";
        if (!row.text) {
            EXPECT_EQ(formatErrorOf(json), "La guía guardada no es JSON válido.");
            continue;
        }
        const EpgGuide guide = EpgGuide::fromJson(json);
        const QString text = QString::fromUtf8(row.text);
        ASSERT_EQ(guide.channels().size(), 1);
        EXPECT_EQ(guide.channels()[0].id, text);
        EXPECT_EQ(guide.channels()[0].displayNames, QStringList{text});
        ASSERT_EQ(guide.programmesFor("a").size(), 1);
        EXPECT_EQ(guide.programmesFor("a")[0].title, text);
    }
}
