/*
 * Checks that XmltvReader builds the same guide from a document however its bytes are cut into
 * chunks, and that faulty or oversized input has the expected effect. Small builders make the
 * documents and filters; readIn feeds one document to a new reader and turns the result into an
 * Outcome, read repeats that at several chunk sizes, and summary flattens a guide into strings
 * that a table can state. A reader takes one document: the feeds come first, in order, then one
 * finish, and an XmltvError from either ends the read.
 */
#include "core/epg/xmltv_reader.h"
#include "core/epg/xmltv_time.h"

#include <gtest/gtest.h>

namespace {

// The guide stays null when an XmltvError was caught, and error then holds its message; dropped is
// filled in both cases.
struct Outcome {
    std::shared_ptr<const EpgGuide> guide;
    QString error;
    qint64 dropped = 0;
};

// The chunk size must be above zero, or the loop would not advance. An empty document makes no
// feed call, so its failure can come from finish alone.
Outcome readIn(const QByteArray& xml, const PackedEpgFilter& filter, qsizetype chunk)
{
    Outcome out;
    XmltvReader reader(filter);
    try {
        for (qsizetype at = 0; at < xml.size(); at += chunk) {
            // A partial piece is a buffer of its own that is gone by the next feed, so the reader
            // must carry over by itself whatever a cut tag or character still needs.
            const QByteArray piece = xml.mid(at, chunk);
            reader.feed(std::string_view(piece.constData(), size_t(piece.size())));
        }
        out.guide = std::make_shared<const EpgGuide>(reader.finish());
    } catch (const XmltvError& e) {
        out.error = e.message();
    }
    // Read after the try block, so that the count is known for a failed read too.
    out.dropped = reader.droppedElements();
    return out;
}

// Reads the document whole and in 1- and 7-byte chunks; all three must agree.
Outcome read(const QByteArray& xml, const PackedEpgFilter& filter = {})
{
    // With the full length as the chunk size one feed takes everything; qMax keeps the step
    // positive for an empty document.
    const Outcome whole = readIn(xml, filter, qMax<qsizetype>(1, xml.size()));
    for (const qsizetype chunk : {1, 7}) {
        const Outcome part = readIn(xml, filter, chunk);
        EXPECT_EQ(part.guide != nullptr, whole.guide != nullptr) << chunk;
        // Only the presence of an error has to agree here, not its wording. The test with large
        // chunks compares the wording as well.
        EXPECT_EQ(part.error.isEmpty(), whole.error.isEmpty()) << chunk << part.error.toStdString();
        if (part.guide && whole.guide) { EXPECT_EQ(part.guide->toJson(), whole.guide->toJson()) << chunk; }
        EXPECT_EQ(part.dropped, whole.dropped) << chunk;
    }
    return whole;
}

// Two empty sets given here still make a channel rule, one that no channel meets, while a default
// PackedEpgFilter has no such rule. BuilderRules shows both with the same window: the programme
// titled "inside" is lost with empty sets from this helper and kept when PackedEpgFilter is built
// directly.
PackedEpgFilter filterOf(QSet<QString> ids, QSet<QString> names, std::optional<EpgTime> from = {},
                         std::optional<EpgTime> to = {})
{
    return EpgFilter{std::move(ids), std::move(names), from, to}.pack();
}

// The declaration names ISO-8859-1, yet the bytes are read as UTF-8: a Latin-1 é fails the read.
// The declaration is 43 bytes long, and FailuresEndTheRead depends on that number when it cuts it
// off.
QByteArray tv(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<tv generator-info-name=\"x\">\n" + body +
           "</tv>\n";
}

// Values go in unescaped, so a caller can place broken markup in them. The result ends in a
// 12-byte end tag and a line feed; tests that chop bytes off the end rely on those lengths.
QByteArray programme(const QByteArray& channel, const QByteArray& start, const QByteArray& stop,
                     const QByteArray& inner = "<title>T</title>")
{
    return "<programme start=\"" + start + "\" stop=\"" + stop + "\" channel=\"" + channel + "\">" + inner +
           "</programme>\n";
}

// Channels come first, then programmes under their channel id, in the order the guide gives them,
// so an expected list fixes the order too. A missing description, category or icon shows as "-".
// Times are not written, so these lists say nothing about them.
QStringList summary(const EpgGuide& guide)
{
    QStringList out;
    for (const EpgChannel& c : guide.channels())
        out.append("c:" + c.id + "=" + c.displayNames.join('|') + (c.icon ? "@" + *c.icon : QString()));
    for (const QString& id : guide.programmeIds())
        for (const Programme& p : guide.programmesFor(id))
            out.append("p:" + id + "=" + p.title + "|" + p.description.value_or("-") + "|" +
                       p.category.value_or("-") + "|" + p.icon.value_or("-"));
    return out;
}

// One hour apart, because the reader keeps no programme whose stop equals its start.
const QByteArray kStart = "20240301120000 +0000";
const QByteArray kStop = "20240301130000 +0000";

// Dereferences the result without a check, so the stamp must be one that parseXmltvTime accepts.
EpgTime stampAt(const char* stamp)
{
    return *parseXmltvTime(std::string_view(stamp));
}

} // namespace

// With a filter set, the order of elements matters: a programme is judged on arrival by what is
// known of its channel by then. In the row about the later verdict, channel x is first refused for
// its name and the programme after it is lost; then X is accepted, and the next programme, though
// it says x, is kept under X. Without a filter a programme may come before its channel.
TEST(XmltvReader, BuilderRules)
{
    struct Case {
        const char* what;
        QByteArray body;
        PackedEpgFilter filter;
        QStringList expected;
    };
    // Of the two icons the first, i.png, is kept. The filter's BBC1.uk and the programme's BBC1.UK
    // both meet this id, and the guide uses the spelling of the channel element.
    const QByteArray bbc = "<channel id=\"bbc1.UK\"><display-name>BBC One</display-name><icon src=\"i.png\"/>"
                           "<icon src=\"j.png\"/></channel>\n";
    // The filter name "bbcone" meets " BBC One HD ", so names are compared in a reduced form,
    // while the guide keeps the trimmed original. Only the first child of a name counts: a blank
    // first title loses the programme even if a second has text, and an icon without a source
    // leaves late.png unused. Text takes in that of nested elements, and an unknown reference adds
    // nothing to it.
    const Case cases[] = {
        {"programme before its channel, no filter",
         programme("a", kStart, kStop) + "<channel id=\"a\"/>",
         {},
         {"c:a=", "p:a=T|-|-|-"}},
        {"programme before its channel, with a filter",
         programme("a", kStart, kStop) + "<channel id=\"a\"/>",
         filterOf({"a"}, {}),
         {"c:a="}},
        {"channel without an element, with a filter",
         programme("zz", kStart, kStop),
         filterOf({}, {"zz"}),
         {}},
        {"ids without regard to case",
         bbc + programme("BBC1.UK", kStart, kStop),
         filterOf({"BBC1.uk"}, {}),
         {"c:bbc1.UK=BBC One@i.png", "p:bbc1.UK=T|-|-|-"}},
        {"one matching display name",
         "<channel id=\"x\"><display-name>Uno</display-name><display-name> BBC One HD </display-name>"
         "<display-name>  </display-name></channel>" +
             programme("x", kStart, kStop),
         filterOf({}, {"bbcone"}),
         {"c:x=Uno|BBC One HD", "p:x=T|-|-|-"}},
        {"a later verdict counts",
         "<channel id=\"x\"><display-name>Other</display-name></channel>" + programme("x", kStart, kStop) +
             "<channel id=\"X\"><display-name>Wanted</display-name></channel>" +
             programme("x", kStart, kStop),
         filterOf({}, {"wanted"}),
         {"c:X=Wanted", "p:X=T|-|-|-"}},
        {"start equal to stop, a missing stop, a bad time",
         programme("a", kStart, kStart) + "<programme start=\"" + kStart +
             "\" channel=\"a\"><title>T</title></programme>" + programme("a", "2024-03-01", kStop),
         {},
         {}},
        {"window edges",
         programme("a", "20240301100000", "20240301120000", "<title>ends at from</title>") +
             programme("a", "20240301180000", "20240301190000", "<title>starts at to</title>") +
             programme("a", "20240301115900", "20240301120100", "<title>inside</title>"),
         filterOf({}, {}, stampAt("20240301120000"), stampAt("20240301180000")),
         {}},
        {"window with no sets keeps the channel rule open",
         programme("a", "20240301115900", "20240301120100", "<title>inside</title>"),
         PackedEpgFilter{{}, {}, stampAt("20240301120000"), stampAt("20240301180000")},
         {"p:a=inside|-|-|-"}},
        {"a blank first title",
         programme("a", kStart, kStop, "<title>  </title><title>Second</title>") +
             programme("a", kStart, kStop, "<title> Good </title><title>Other</title>"),
         {},
         {"p:a=Good|-|-|-"}},
        {"first children, inner text, references, CDATA and line ends",
         programme("a", kStart, kStop,
                   "<title lang=\"es\">Caf&#233; <b>&amp; <i>m&#xE1;s</i></b> &unknown;</title>"
                   "<desc>line\r\nnext<![CDATA[ <raw> & ]]></desc><desc>ignored</desc>"
                   "<category> Film </category><icon/><icon src=\"late.png\"/>"),
         {},
         {"p:a=Café & más|line\nnext <raw> &|Film|-"}},
        {"nested selected names stay inside",
         "<channel id=\"c\"><programme channel=\"c\"/></channel>",
         {},
         {"c:c="}},
    };
    for (const Case& c : cases) {
        const Outcome out = read(tv(c.body), c.filter);
        // Has to be an ASSERT, since the next line dereferences the guide.
        ASSERT_TRUE(out.guide) << c.what << " " << out.error.toStdString();
        EXPECT_EQ(summary(*out.guide), c.expected) << c.what;
    }
}

// One fault costs the whole guide, even inside an element that would be skipped. Encoding faults
// and XML faults have different messages, and only the start of each is compared.
TEST(XmltvReader, FailuresEndTheRead)
{
    struct Case {
        const char* what;
        QByteArray xml;
        const char* error; // the start of the message
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    // The sequence cut at the end has two of the three bytes of a euro sign, so only finish can
    // tell that it is incomplete. Taking 30 bytes stops inside the 43-byte declaration. The 300
    // nested elements are balanced, so nothing but their depth can fail them. A bare ampersand is
    // a fault, unlike a well-formed reference to an unknown name.
    const Case cases[] = {
        {"bad UTF-8 in a kept element", tv(programme("a", kStart, kStop, "<title>\xC3\x28</title>")),
         "La guía no es UTF-8"},
        {"bad UTF-8 in a skipped element", tv("<junk>\xFF</junk>"), "La guía no es UTF-8"},
        {"a sequence cut at the end", tv("") + "\xE2\x82", "La guía no es UTF-8"},
        {"Latin-1", tv(programme("a", kStart, kStop, "<title>Caf\xE9</title>")), "La guía no es UTF-8"},
        {"mismatched tags", tv("<a><b></a></b>"), "La guía no es XML válido"},
        {"a cut document", tv("").left(30), "La guía no es XML válido"},
        {"an unclosed root", "<tv><channel id=\"a\"/>", "La guía no es XML válido"},
        {"nothing", "", "La guía no es XML válido"},
        {"text outside the root", "<tv/>junk", "La guía no es XML válido"},
        {"two roots", "<tv/><tv/>", "La guía no es XML válido"},
        {"a bad reference in kept text", tv(programme("a", kStart, kStop, "<title>a & b</title>")),
         "La guía no es XML válido"},
        {"a repeated attribute", tv("<channel id=\"a\" id=\"b\"/>"), "La guía no es XML válido"},
        {"a late declaration", "<tv/>\n<?xml version=\"1.0\"?>", "La guía no es XML válido"},
        {"too deep", "<tv>" + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) + "</tv>",
         "La guía no es XML válido"},
    };
    for (const Case& c : cases) {
        const Outcome out = read(c.xml);
        EXPECT_FALSE(out.guide) << c.what;
        EXPECT_TRUE(out.error.startsWith(QString::fromUtf8(c.error)))
            << c.what << ": " << out.error.toStdString();
    }
    // Valid: a character split across chunks, a byte order mark, a DOCTYPE with a subset.
    const QByteArray fine = bom + "<!DOCTYPE tv SYSTEM \"xmltv.dtd\" [ <!ENTITY x \"]>\"> <!-- ] > --> ]>" +
                            tv(programme("a", kStart, kStop, "<title>ñandú €</title>")).mid(43);
    // Dropping 43 bytes removed the declaration, which would be a late one after the DOCTYPE. The
    // subset has a closing bracket inside a quoted value and another inside a comment, and neither
    // may end the DOCTYPE early.
    const Outcome out = read(fine);
    ASSERT_TRUE(out.guide) << out.error.toStdString();
    EXPECT_EQ(summary(*out.guide), QStringList{"p:a=ñandú €|-|-|-"});
}

TEST(XmltvReader, HostileInputStaysBounded)
{
    // Entities of the document are never expanded, nor anything fetched.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY file SYSTEM \"file:///etc/passwd\"><!ENTITY % p SYSTEM \"http://x/p\"> %p;]>"
        "<tv>" +
        programme("a", kStart, kStop, "<title>A&lol3;&file;B</title><desc attr=\"&lol3;\"/>") + "</tv>";
    // Expanded, lol3 would give 10 times 10 copies of lol, 300 characters. The title comes out as
    // AB because both references add nothing, and a desc with an attribute but no text counts as
    // no description.
    const Outcome entities = read(laughs);
    ASSERT_TRUE(entities.guide) << entities.error.toStdString();
    EXPECT_EQ(summary(*entities.guide), QStringList{"p:a=AB|-|-|-"});

    // A 5 MiB description and a 50 MiB attribute each drop their own element only.
    // Built with room reserved: QByteArray concatenation would copy tens of MiB at every step.
    QByteArray xml;
    // The text, attribute and comment below take 5, 50 and 3 MiB, so 60 MiB leaves room for the
    // tags.
    xml.reserve(60 << 20);
    xml += "<tv>";
    xml += programme("a", kStart, kStop, "<title>Before</title>");
    // Takes off the end tag and its line feed, 13 bytes, so that the long text lands inside the
    // open desc.
    xml += programme("a", kStart, kStop, "<title>Big</title><desc>").chopped(13);
    xml.append(5 << 20, 'x');
    xml += "</desc></programme>\n";
    xml += "<programme channel=\"a\" start=\"" + kStart + "\" stop=\"" + kStop + "\" x=\"";
    xml.append(50 << 20, 'y');
    xml += "\"><title>Huge</title></programme>";
    xml += "<!--";
    // Each repeat brings a single hyphen, so about a million possible starts of the comment's end
    // prove false. The comment is no element and leaves the dropped count at 2.
    for (int i = 0; i < (1 << 20); ++i)
        xml += "- x";
    xml += "-->";
    xml += programme("a", kStart, kStop, "<title>After</title>");
    xml += "</tv>";
    // These sizes go through readIn because the one-byte pass of read would need some 60 million
    // feed calls.
    for (const qsizetype chunk : {qsizetype(64 * 1024), qsizetype(7000), xml.size()}) {
        const Outcome out = readIn(xml, {}, chunk);
        ASSERT_TRUE(out.guide) << out.error.toStdString();
        EXPECT_EQ(summary(*out.guide), (QStringList{"p:a=Before|-|-|-", "p:a=After|-|-|-"})) << chunk;
        EXPECT_EQ(out.dropped, 2) << chunk;
    }
}

// Chunks of a few kilobytes cut tags, texts and references anywhere, and tags longer than a
// chunk: every cut reads as the whole document does, and a fault is reported at the same byte.
TEST(XmltvReader, LargeChunksCutAnywhereReadAsTheWhole)
{
    QByteArray body;
    for (int i = 0; i < 400; ++i) {
        // The padding grows by 37 bytes a step and wraps at 9000. At i = 200 it is 7400 spaces
        // between attributes, at i = 201 it is 7437 letters in a value, and both tags are longer
        // than a 4096-byte chunk.
        const QByteArray pad(i * 37 % 9000, i % 2 ? 'p' : ' ');
        body += "<programme start=\"" + kStart + "\" stop=\"" + kStop + "\" channel=\"c" +
                QByteArray::number(i % 7) + "\"" + (i % 2 ? " x=\"" + pad + "\"" : pad) + ">";
        body += "<title>T" + QByteArray::number(i) + " &amp; " + QByteArray(i * 53 % 3000, 't') +
                "\r\n</title><desc><![CDATA[<d>" + QByteArray(i * 11 % 700, 'd') + "]]></desc>";
        // A comment may not contain two hyphens in a row, so each pair is turned into a hyphen and
        // a space.
        body += "<!-- " + QByteArray(i % 5 * 1000, '-').replace("--", "- ") + " --></programme>\n";
    }
    const QByteArray good = tv(body);
    QByteArray bad = good;
    // Finds a programme start past two thirds of the text, so the bad tag stands between whole
    // elements and much has been read before it.
    const qsizetype faultAt = good.indexOf("<programme", good.size() * 2 / 3);
    // A less-than sign is not allowed in an attribute value. The byte reported is the start of
    // this tag, which is faultAt, not the place of the sign.
    bad.insert(faultAt, "<programme channel=\"a<\"/>");
    const Outcome whole = readIn(good, {}, good.size());
    ASSERT_TRUE(whole.guide) << whole.error.toStdString();
    // All 400 share one start and stop over seven channels, so equal times must not merge
    // programmes.
    EXPECT_EQ(whole.guide->programmeCount(), 400);
    const Outcome wholeBad = readIn(bad, {}, bad.size());
    ASSERT_FALSE(wholeBad.guide);
    EXPECT_TRUE(wholeBad.error.contains(QStringLiteral("byte %1)").arg(faultAt))) << wholeBad.error.toStdString();
    for (const qsizetype chunk : {4095, 4096, 4097, 5003, 12289, 65539}) {
        const Outcome part = readIn(good, {}, chunk);
        ASSERT_TRUE(part.guide) << chunk << " " << part.error.toStdString();
        EXPECT_EQ(part.guide->toJson(), whole.guide->toJson()) << chunk;
        // Compares the full message with its byte position, which must therefore count from the
        // start of the document and not of the chunk.
        EXPECT_EQ(readIn(bad, {}, chunk).error, wholeBad.error) << chunk;
    }
}

// A programme dropped at its start tag is passed over looking only for what can end it; every
// well-formed body reads as before, wherever the chunks cut it.
TEST(XmltvReader, DroppedProgrammesArePassedOver)
{
    // Channel "a" is wanted, "x" is not.
    const QByteArray kept = "<channel id=\"a\"/>" + programme("a", kStart, kStop, "<title>Kept</title>");
    // The kept programme follows the dropped one, so it shows up only if reading resumes after the
    // right end tag.
    const QStringList kExpected{"c:a=", "p:a=Kept|-|-|-"};
    const auto dropped = [](const QByteArray& inner) { return programme("x", kStart, kStop, inner); };
    struct Case {
        const char* what;
        QByteArray body;
    };
    // Nested programmes have to be counted, or the inner end tag would close the outer one, while
    // an empty nested one must add no level. Names such as programme2 belong to other elements,
    // and an end tag may have white space before its last sign.
    const Case cases[] = {
        {"a nested programme",
         dropped("<programme channel=\"a\"><title>In</title></programme><title>T</title>")},
        {"a nested empty programme", dropped("<programme channel=\"a\"/><programme/><title>T</title>")},
        {"end tags in a comment, a CDATA section and an instruction",
         dropped("<!-- </programme> --><desc><![CDATA[</programme><programme>]]></desc><?p </programme>?>")},
        {"names that only start alike",
         dropped("<programmes><programme-x/></programmes><p>x</p><programme2 a=\"1\"></programme2>")},
        {"an end tag with white space", programme("x", kStart, kStop).chopped(2) + " \n>\n"},
        {"an empty dropped programme", "<programme channel=\"x\" start=\"" + kStart + "\"/>"},
        // Only what can end the element is read: other faults inside it pass unseen.
        {"mismatched tags in a dropped programme", dropped("<title></desc><a b=\"<\">")},
    };
    const PackedEpgFilter filter = filterOf({"a"}, {});
    for (const Case& c : cases) {
        const QByteArray xml = tv(c.body + kept);
        const Outcome out = read(xml, filter);
        ASSERT_TRUE(out.guide) << c.what << " " << out.error.toStdString();
        EXPECT_EQ(summary(*out.guide), kExpected) << c.what;
        // Every cut of the end tag, and of the markup before it.
        for (qsizetype chunk = 2; chunk < 24; ++chunk) {
            const Outcome part = readIn(xml, filter, chunk);
            ASSERT_TRUE(part.guide) << c.what << " " << chunk << " " << part.error.toStdString();
            EXPECT_EQ(part.guide->toJson(), out.guide->toJson()) << c.what << " " << chunk;
        }
    }

    // A dropped programme cut short, or never closed, still fails the guide.
    for (const QByteArray& xml :
         {tv(dropped("<title>T</title>")).chopped(20),
          tv(dropped("<title>T</title>").replace("</programme>", "")), tv(dropped("<!-- </programme> ")),
          tv(dropped("<title>T</title>")).chopped(8)}) {
        // Chopping 20 bytes removes the root's end tag, the programme's end tag and the last sign
        // of the title's; chopping 8 takes only the last sign of the programme's end tag along
        // with the root's. In the unclosed comment the end tag is mere comment text.
        const Outcome out = read(xml, filter);
        EXPECT_FALSE(out.guide) << xml.toStdString();
        EXPECT_TRUE(out.error.startsWith(QStringLiteral("La guía no es XML válido"))) << xml.toStdString();
    }

    // Its bytes still count toward the bound on one element.
    QByteArray big = tv(dropped("<desc>" + QByteArray(XmltvReader::maxElementBytes, 'd') + "</desc>") + kept);
    // The text alone is as long as the bound, so the tags around it push the element over. That
    // drops this programme and not the guide.
    for (const qsizetype chunk : {qsizetype(4096), big.size()}) {
        const Outcome out = readIn(big, filter, chunk);
        ASSERT_TRUE(out.guide) << out.error.toStdString();
        EXPECT_EQ(out.dropped, 1) << chunk;
        EXPECT_EQ(summary(*out.guide), kExpected) << chunk;
    }
}
