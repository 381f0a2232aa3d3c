// The XMLTV reader against a plain expat reading of the whole document that feeds the same
// guide rules: whenever expat reads a document, the reader must give the same guide (fed whole
// and in small chunks); where expat fails, the reader must not give a different guide unless the
// fault lies in markup it passes over.
#include "core/epg/xmltv_reader.h"
#include "tests/core/epg/expat_reference.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Gives the guide as JSON, or nothing if feed or finish throws an XmltvError. finish is called
// even when an empty document fed nothing, so a fault that shows at the end, such as an unclosed
// root, counts as a refusal too. chunk has to be above 0, or the loop would not advance.
std::optional<QByteArray> readerJson(const QByteArray& xml, const PackedEpgFilter& filter, qsizetype chunk)
{
    XmltvReader reader(filter);
    try {
        for (qsizetype at = 0; at < xml.size(); at += chunk)
            reader.feed(std::string_view(xml.constData() + at, size_t(std::min(chunk, xml.size() - at))));
        return reader.finish().toJson();
    } catch (const XmltvError&) {
        return std::nullopt;
    }
}

// Counts of the outcomes, for the failure messages.
struct Tally {
    int bothRead = 0;
    int bothRefused = 0;
    int onlyReaderRead = 0; // expat refused: the fault lay in skipped markup, or expat is stricter
};

// Expat read the document: the reader must give the same guide, whole and in chunks.
void compareWithExpat(const QByteArray& xml, const PackedEpgFilter& filter, Tally& tally,
                      bool mustAgreeOnRefusal)
{
    // The fatal assertions below return from this function alone, not from the test, so a caller
    // that loops has to look at HasFatalFailure itself.
    const std::optional<QByteArray> expected = expatJson(xml, filter);
    // One more than the size makes a single feed and stays above 0 for an empty document.
    const std::optional<QByteArray> whole = readerJson(xml, filter, xml.size() + 1);
    for (const qsizetype chunk : {xml.size() + 1, qsizetype(1), qsizetype(7), qsizetype(4096)}) {
        const std::optional<QByteArray> got =
            chunk == xml.size() + 1 ? whole : readerJson(xml, filter, chunk);
        // Two refusals compare equal, so this also demands that cutting never turns a refusal into
        // a guide or the reverse.
        ASSERT_EQ(got, whole) << "chunks of " << chunk << " read otherwise:\n" << xml.toStdString();
        // When expat refuses and mustAgreeOnRefusal is false, either outcome passes and shows in
        // the tally alone.
        if (expected) {
            ASSERT_TRUE(got) << "refused what expat reads, chunk " << chunk << ":\n" << xml.toStdString();
            ASSERT_EQ(*got, *expected) << "chunk " << chunk << ":\n" << xml.toStdString();
        } else if (mustAgreeOnRefusal) {
            ASSERT_FALSE(got) << "read what expat refuses, chunk " << chunk << ":\n" << xml.toStdString();
        }
        if (chunk != xml.size() + 1) continue;
        if (expected)
            ++tally.bothRead;
        else if (got)
            ++tally.onlyReaderRead;
        else
            ++tally.bothRefused;
    }
}

PackedEpgFilter diffFilterOf(QSet<QString> ids, QSet<QString> names, std::optional<EpgTime> from = {},
                             std::optional<EpgTime> to = {})
{
    return EpgFilter{std::move(ids), std::move(names), from, to}.pack();
}

EpgTime diffUtc(const char* text)
{
    return EpgTime::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

const QList<PackedEpgFilter>& diffFilters()
{
    // Built on the first call and kept, so the references that callers take stay valid. One filter
    // sets nothing, one has ids and names, and one has a single id and a span from 11:00 to 15:00
    // UTC. Some ids and names differ from the generated ones in case, such as BBC1.uk and bbc1.uk,
    // so both readings have to treat case alike.
    static const QList<PackedEpgFilter> list = {
        PackedEpgFilter{},
        diffFilterOf({"la1.es", "BBC1.uk"}, {"canal sur", "tf1"}),
        diffFilterOf({"la1.es"}, {}, diffUtc("2024-03-01T11:00:00Z"), diffUtc("2024-03-01T15:00:00Z")),
    };
    return list;
}

// A generated guide with the constructs real ones use and some they rarely do.
QByteArray generatedGuide(QRandomGenerator& random)
{
    // One id comes in two cases and again with blanks around it, and another holds an entity, so
    // decoding and matching are tried together.
    const char* ids[] = {"la1.es", "LA1.ES", "bbc1.uk", "tf1.fr", "canal-sur", "x&amp;y", "  la1.es "};
    const char* names[] = {"La 1 HD", "Canal Sur", "TF1", "Ça &amp; là", "Первый канал", "قناة", "BBC One"};
    // Each is well formed inside an element. Tags, references, CDATA, comments and a processing
    // instruction interrupt the text, and the reader has to join the pieces as the expat reading
    // does.
    const char* texts[] = {"Noticias",
                           "Cine &quot;clásico&quot; &amp; más",
                           "Fútbol: <b>final</b> en directo",
                           "&#233;t&#xE9; &lt;3",
                           "<![CDATA[a < b & c]]> fin",
                           "  espacios \t y\nlíneas  ",
                           "",
                           "<!-- nota --> comentado",
                           "mañana <?pi dato?> sigue"};
    // Several offsets, none at all, missing minutes, a word and blanks at the ends. XML hands a
    // literal tab in an attribute on as a space.
    const char* times[] = {"20240301120000 +0000",
                           "20240301130000 +0000",
                           "20240301140000 +0100",
                           "20240301110000",
                           "2024030115 +0000",
                           "20240301160000 -0530",
                           "hoy",
                           "20240301120000 +0000 ",
                           "\t20240301130000"};
    const auto pick = [&](const auto& list) { return list[random.bounded(int(std::size(list)))]; };
    QByteArray xml;
    if (random.bounded(3) == 0) xml += "\xEF\xBB\xBF";
    // The label says ISO-8859-1 while the text is UTF-8, so the guides can match only if both
    // readings treat the label alike.
    xml += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // The "]" and ">" inside the comment do not end the DTD; a reader that stopped at the first
    // "]" would take the rest for content.
    if (random.bounded(2)) xml += "<!DOCTYPE tv [ <!ELEMENT tv ANY> <!-- ] > --> <?pi x?> ]>\n";
    xml += "<tv date='20240301'>\n";
    const int count = 2 + random.bounded(10);
    for (int i = 0; i < count; ++i) {
        // Of six draws two make a channel, three a programme and one other markup. As the order is
        // random, a programme can come before the channel it names.
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            xml += "<channel id=\"" + QByteArray(pick(ids)) + "\">";
            for (int n = random.bounded(3); n >= 0; --n)
                xml += "<display-name lang='es'>" + QByteArray(pick(names)) + "</display-name>";
            if (random.bounded(2)) xml += "<icon src='http://i.example/" + QByteArray::number(i) + ".png'/>";
            if (random.bounded(3) == 0) xml += "<url>http://x.example/?a=1&amp;b=2</url>";
            xml += "</channel>\n";
            break;
        }
        case 2:
        case 3:
        case 4: {
            QByteArray attributes[] = {"channel=\"" + QByteArray(pick(ids)) + "\"",
                                       "start=\"" + QByteArray(pick(times)) + "\"",
                                       "stop='" + QByteArray(pick(times)) + "'"};
            // Swapped, the stop comes first and the channel last, so a reader cannot count on
            // knowing the channel when it meets the times.
            if (random.bounded(2)) std::swap(attributes[0], attributes[2]);
            xml += "<programme " + attributes[0] + " " + attributes[1] + "\n " + attributes[2] + ">";
            const char* children[] = {"title", "desc", "category", "sub-title", "title"};
            // A draw of 0 to 4 gives one to five children. "title" stands twice in the list, so a
            // programme can easily have several.
            for (int n = random.bounded(5); n >= 0; --n) {
                const char* child = pick(children);
                xml += "<" + QByteArray(child) + " lang=\"es\">" + pick(texts) + "</" + child + ">";
            }
            if (random.bounded(2))
                xml += "<icon src=\"http://i.example/p" + QByteArray::number(i) + ".jpg\" />";
            if (random.bounded(4) == 0) xml += "<rating system='x'><value>+7</value></rating>";
            xml += "</programme>\n";
            break;
        }
        default:
            // The comment holds a start tag and the channel sits one level deeper than usual, so
            // neither is a direct child of tv.
            xml += "<!-- a comment with <programme> inside --><other a='1'><channel id='nested'>"
                   "<display-name>Dentro</display-name></channel></other>\n";
        }
    }
    xml += "</tv>\n";
    return xml;
}

// A document with one byte changed, dropped or repeated somewhere.
QByteArray mutated(QByteArray xml, QRandomGenerator& random)
{
    // Markup characters, a plain letter, and two bytes that are broken UTF-8 on their own: \xC3
    // opens a sequence and \x80 continues one.
    const char bytes[] = {'<', '>', '/', '"', '\'', '&', ';',    '=',
                          ' ', '!', '?', '-', ']',  'a', '\xC3', '\x80'};
    const int edits = 1 + random.bounded(3);
    // Removals can empty the text, and then there is no place left to edit.
    for (int e = 0; e < edits && !xml.isEmpty(); ++e) {
        const qsizetype at = random.bounded(int(xml.size()));
        switch (random.bounded(3)) {
        case 0:
            // The drawn byte can equal the old one, so a mutated document may come out unchanged
            // and well formed.
            xml[at] = bytes[random.bounded(int(std::size(bytes)))];
            break;
        case 1:
            xml.remove(at, 1);
            break;
        default:
            xml.insert(at, xml[at]);
        }
    }
    return xml;
}

} // namespace

TEST(XmltvDifferential, HandMadeDocumentsReadAsExpatReadsThem)
{
    // Well formed does not mean kept: one programme stops before it starts and one lies inside
    // another element. Both readings have to decide alike on these, and on second titles and
    // icons, blanks in attributes and a bare carriage return.
    const QByteArray good[] = {
        "<tv/>",
        "<?xml version='1.0'?><tv></tv>",
        "\xEF\xBB\xBF<tv><channel id='la1.es'><display-name>La 1</display-name></channel></tv>",
        "<tv><programme channel='la1.es' start='20240301120000 +0000' stop='20240301130000 +0000'>"
        "<title>A<![CDATA[<b>]]>&#x42;&#67;&amp;</title><desc><p>uno</p> dos</desc></programme></tv>",
        "<!DOCTYPE tv [<!ELEMENT tv ANY><!ATTLIST tv a CDATA #IMPLIED>]><tv a='&lt;'>\n"
        "<channel id=\"la1.es\"><display-name>La&#10;1</display-name><icon src='i&amp;j'/><icon src='k'/>"
        "</channel></tv>",
        "<tv><programme channel='la1.es' start='20240301120000 +0000' stop='20240301130000 +0000'\n"
        "><title>T</title><title>U</title><category>C</category><category>D</category></programme>"
        "<programme channel='la1.es' start='20240301130000 +0000' stop='20240301120000 +0000'><title>"
        "Back</title></programme></tv>",
        "<tv><programme channel=' la1.es\t' start='20240301120000 +0000' stop='20240301130000 +0000'>"
        "<title>Blanks in the attribute</title></programme>\r\n<channel id='a\rb'/></tv>",
        "<tv><x><programme channel='la1.es' start='20240301120000 +0000' stop='20240301130000 +0000'>"
        "<title>Deeper</title></programme></x><!-- end --><?done?></tv>",
    };
    // The faulty programmes run from 12:00 to 13:00 UTC, inside the third filter's 11:00 to 15:00,
    // so their time does not exclude them. The reference to character 23 has the right shape but
    // names a control character that XML 1.0 forbids.
    const QByteArray bad[] = {
        "",
        "<tv>",
        "<tv></vt>",
        "<tv><channel id='a'></tv></channel>",
        "<tv/><tv/>",
        "text<tv/>",
        "<tv><channel id='a\xC3'/></tv>",
        "<tv><programme channel='x' start='y' stop='z'><title>\xFF</title></programme></tv>",
        "<tv><!-- unclosed </tv>",
        "<tv><![CDATA[ open </tv>",
        // Faults inside kept programmes (their channel is declared, so every filter keeps them).
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>T</title><icon src==\"x\"/></programme></tv>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title langa\"es\">T</title></programme></tv>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>&#xE=;</title></programme></tv>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>&#23;</title></programme></tv>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>a</title><x a='1' a='2'/></programme></tv>",
        "<tv><channel id='la1.es' id='b'/></tv>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>a<b></title></programme></tv>",
    };
    // Passed over: the root's attributes, the DTD, entities that are not predefined (left out).
    const QByteArray lenient[] = {
        "<tv a='1' a='2'/>",
        "<?xml version='1.0' encoding='UTF-8' standalone='maybe'?><tv/>",
        "<!DOCTYPE tv [ <!ELEMNT tv ANY> ]><tv/>",
        "<tv><channel id='la1.es'/><programme channel='la1.es' start='20240301120000 +0000' "
        "stop='20240301130000 +0000'><title>a &ampp; b</title></programme></tv>",
    };
    Tally tally;
    for (const PackedEpgFilter& filter : diffFilters()) {
        for (const QByteArray& xml : lenient) {
            SCOPED_TRACE(xml.toStdString());
            ASSERT_FALSE(expatJson(xml, filter));
            EXPECT_TRUE(readerJson(xml, filter, xml.size()));
        }
        for (const QByteArray& xml : good) {
            SCOPED_TRACE(xml.toStdString());
            // Checked first, because a broken fixture that both readings refuse would pass the
            // comparison unnoticed.
            ASSERT_TRUE(expatJson(xml, filter)) << "the fixture must be well formed";
            compareWithExpat(xml, filter, tally, true);
        }
        for (const QByteArray& xml : bad) {
            SCOPED_TRACE(xml.toStdString());
            ASSERT_FALSE(expatJson(xml, filter)) << "the fixture must be malformed";
            compareWithExpat(xml, filter, tally, true);
        }
    }
}

TEST(XmltvDifferential, GeneratedAndMutatedGuides)
{
    // The fixed seed gives the same documents on each run. One generator serves guides and
    // mutations in turn, so an extra draw in either helper shifts what follows, and the counts
    // below with it.
    QRandomGenerator random(2024);
    Tally generated;
    Tally mutations;
    for (int round = 0; round < 80; ++round) {
        const QByteArray xml = generatedGuide(random);
        const PackedEpgFilter& filter = diffFilters()[round % diffFilters().size()];
        compareWithExpat(xml, filter, generated, false);
        // Each mutation starts from the intact guide, so no document carries more than three
        // edits; 80 rounds give 400 mutations.
        for (int m = 0; m < 5; ++m)
            compareWithExpat(mutated(xml, random), filter, mutations, false);
        if (HasFatalFailure()) return;
    }
    // Generated guides are well formed, and most mutations break them. A mutation that expat
    // refuses may still be read where its fault lies in markup the reader passes over (the
    // prolog and DTD, a programme it drops, an entity that is not predefined).
    EXPECT_EQ(generated.bothRead, 80) << generated.bothRefused << " " << generated.onlyReaderRead;
    // A floor for the 400 mutations: with too few refusals the edits would hardly try malformed
    // input.
    EXPECT_GT(mutations.bothRefused, 100);
    // These counts go into the test report and cannot fail the test.
    RecordProperty("mutations_read_by_both", mutations.bothRead);
    RecordProperty("mutations_refused_by_both", mutations.bothRefused);
    RecordProperty("mutations_read_by_the_reader_only", mutations.onlyReaderRead);
}
