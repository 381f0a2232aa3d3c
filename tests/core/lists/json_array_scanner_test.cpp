/*
 * Feeds JSON text to JsonArrayScanner in pieces and checks which objects it hands to its callback
 * and how many elements it counts as failed. Most tests go through scan(), which cuts a body into
 * equal chunks and collects the objects in the order they arrive; the split test calls add()
 * itself to cut at every byte. Bodies are run with several chunk sizes or cuts because the outcome
 * must not depend on where a chunk ends. Expected objects are written as JSON and read by
 * QJsonDocument, so a second parser judges the scanner.
 */
#include <gtest/gtest.h>

#include "core/lists/json_array_scanner.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct ScanResult {
    QJsonArray objects;
    qint64 failed = 0;
};

ScanResult scan(const QByteArray& body, qsizetype chunkSize,
                qsizetype limit = JsonArrayScanner::defaultElementLimit)
{
    ScanResult result;
    // The callback writes to result by reference, so result has to be declared first and outlive
    // the scanner.
    JsonArrayScanner scanner(
        [&](const JsonObjectView& object) { result.objects.append(object.toQJsonObject()); }, limit);
    // The last chunk may be short: 10 bytes in chunks of 7 arrive as 7 and 3. An empty body makes
    // no add() call at all. For any other body chunkSize must be above zero, or the loop would not
    // advance.
    for (qsizetype at = 0; at < body.size(); at += chunkSize)
        scanner.add(QByteArrayView(body).sliced(at, std::min(chunkSize, body.size() - at)));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function cannot
    // do.
    EXPECT_EQ(scanner.objectCount(), result.objects.size());
    result.failed = scanner.failedCount();
    return result;
}

// Text that does not parse gives an empty array, so a typo in an expectation reads the same as
// "[]".
QJsonArray parsed(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

TEST(JsonArrayScanner, AnyChunkingGivesTheSameObjects)
{
    // Brackets, braces, escaped quotes and backslashes inside strings, multi-byte characters
    // (which a one-byte chunk splits), nested containers and white space between tokens.
    const QByteArray body = QByteArrayLiteral(
        "\xEF\xBB\xBF [ {\"name\":\"}\",\"id\":1},\n"
        " {\"name\":\"a [b] {c}\",\"q\":\"say \\\"hi\\\" {\",\"bs\":\"end\\\\\",\"n\":[1,{\"x\":\"]\"}]},"
        "{\"title\":\"Caf\xC3\xA9 \xF0\x9F\x93\xBA \\u00e9\", \"t\" : { \"deep\" : [ [ ] ] } } ,"
        "{\"k\":\"\\\\\\\"}\"}]");
    const QJsonArray expected = parsed(
        "[{\"name\":\"}\",\"id\":1},"
        "{\"name\":\"a [b] {c}\",\"q\":\"say \\\"hi\\\" {\",\"bs\":\"end\\\\\",\"n\":[1,{\"x\":\"]\"}]},"
        "{\"title\":\"Caf\xC3\xA9 \xF0\x9F\x93\xBA \xC3\xA9\",\"t\":{\"deep\":[[]]}},"
        "{\"k\":\"\\\\\\\"}\"}]");
    // Guards the expectation itself: had it failed to parse, a scanner that found nothing would
    // pass.
    ASSERT_EQ(expected.size(), 4);
    for (qsizetype chunk : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), body.size()}) {
        const ScanResult result = scan(body, chunk);
        EXPECT_EQ(result.objects, expected) << "chunk size " << chunk;
        EXPECT_EQ(result.failed, 0) << "chunk size " << chunk;
    }
}

TEST(JsonArrayScanner, SkipsWhatIsNotAWholeValidObject)
{
    struct Case {
        const char* body;
        const char* objects;
        // Counts elements that began as an object but were not valid. Numbers, strings, null and
        // inner arrays are passed over without being counted, and so is an object still open when
        // the body ends.
        qint64 failed;
    };
    const Case cases[] = {
        {"[1,2]", "[]", 0},
        {"[1,\"{x}\",[2,{\"in\":\"array\"}],{\"k\":\"v\"},null,true]", "[{\"k\":\"v\"}]", 0},
        {"[{\"a\":1},{bad},{\"b\":2}]", "[{\"a\":1},{\"b\":2}]", 1},
        {"[{\"a\":1,\"b\":}]", "[]", 1},
        {"[{\"a\":[1,2}]", "[]", 1},
        // A truncated reply: the open element is never handed over.
        {"[{\"a\":1},{\"b\":\"cut", "[{\"a\":1}]", 0},
        {"", "[]", 0},
        {"<html>{\"a\":1}</html>", "[]", 0},
        // A stray closing brace or bracket between elements drops nothing that follows.
        {"[{\"a\":1}},{\"b\":2}]", "[{\"a\":1},{\"b\":2}]", 0},
        {"[{\"a\":1]},{\"b\":2},{\"c\":3}]", "[{\"b\":2},{\"c\":3}]", 1},
        // The values of a top-level object count as its elements.
        {"{\"1\":{\"a\":1},\"2\":{\"b\":2}}", "[{\"a\":1},{\"b\":2}]", 0},
    };
    for (const Case& c : cases) {
        const QByteArray body(c.body);
        // One byte at a time, then all at once. Adding 1 to the size keeps the chunk above zero
        // for the empty body.
        for (qsizetype chunk : {qsizetype(1), qsizetype(1) + body.size()}) {
            const ScanResult result = scan(body, chunk);
            EXPECT_EQ(result.objects, parsed(c.objects)) << c.body << " chunk " << chunk;
            EXPECT_EQ(result.failed, c.failed) << c.body << " chunk " << chunk;
        }
    }
}

TEST(JsonArrayScanner, ElementSplitAcrossChunksIsHandedOverOnceWhole)
{
    const QByteArray body = QByteArrayLiteral("[{\"stream_id\":7,\"name\":\"Uno\"},{\"stream_id\":8}]");
    // Split at every position, including inside a nested object of an array element.
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
        ScanResult result;
        JsonArrayScanner scanner([&](const JsonObjectView& o) { result.objects.append(o.toQJsonObject()); });
        scanner.add(QByteArrayView(body).first(cut));
        scanner.add(QByteArrayView(body).sliced(cut));
        EXPECT_EQ(result.objects, parsed("[{\"stream_id\":7,\"name\":\"Uno\"},{\"stream_id\":8}]")) << cut;
        EXPECT_EQ(scanner.failedCount(), 0) << cut;
    }
    // The object inside the inner array is not an element of the outer one. It must stay skipped
    // even when the second piece starts in the middle of it, which leaves {"a":1} alone.
    const QByteArray nested = QByteArrayLiteral("[[{\"x\":{\"y\":1}}],{\"a\":1}]");
    for (qsizetype cut = 0; cut <= nested.size(); ++cut) {
        ScanResult result;
        JsonArrayScanner scanner([&](const JsonObjectView& o) { result.objects.append(o.toQJsonObject()); });
        scanner.add(QByteArrayView(nested).first(cut));
        scanner.add(QByteArrayView(nested).sliced(cut));
        EXPECT_EQ(result.objects, parsed("[{\"a\":1}]")) << cut;
        EXPECT_EQ(scanner.failedCount(), 0) << cut;
    }
}

TEST(JsonArrayScanner, MalformedUtf8IsReplacedNotFatal)
{
    // The literal is broken after \xFF because a hex escape takes every hex digit that follows,
    // and "b" is one. \xC3 opens a two-byte character, but the closing quote comes next: the quote
    // must still end the string.
    const QByteArray body = QByteArrayLiteral("[{\"name\":\"a\xFF"
                                              "b\xC3\"}]");
    const ScanResult result = scan(body, 1);
    ASSERT_EQ(result.objects.size(), 1);
    EXPECT_EQ(result.objects[0].toObject()["name"].toString(), QStringLiteral("a\uFFFDb\uFFFD"));
}

TEST(JsonArrayScanner, OversizedElementIsCountedAndSkipped)
{
    // 8 bytes before the padding, 200 of padding and 2 after make 210, well over the limit of 100
    // passed below.
    const QByteArray big = "{\"pad\":\"" + QByteArray(200, 'x') + "\"}";
    const QByteArray body = "[{\"a\":1}," + big + ",{\"b\":2}]";
    // In chunks of 5 the limit is passed while the element is still arriving; in one chunk its end
    // is already there. Either way it counts once.
    for (qsizetype chunk : {qsizetype(5), body.size()}) {
        const ScanResult result = scan(body, chunk, 100);
        EXPECT_EQ(result.objects, parsed("[{\"a\":1},{\"b\":2}]"));
        EXPECT_EQ(result.failed, 1);
    }
}

TEST(JsonArrayScanner, DeeplyNestedElementIsCountedAndSkipped)
{
    // 100,000 arrays deep (about 200 KB) once overflowed the stack of the check.
    const QByteArray deep = "{\"n\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // The deepest element still taken: the object itself and 511 arrays inside it.
    const QByteArray deepest = "{\"n\":" + QByteArray(511, '[') + QByteArray(511, ']') + "}";
    // The deepest allowed element comes after the one that is too deep, so depth left over from
    // the failed one would make it fail too.
    const QByteArray body = "[{\"a\":1}," + deep + "," + deepest + ",{\"b\":2}]";
    for (qsizetype chunk : {qsizetype(4096), body.size()}) {
        const ScanResult result = scan(body, chunk);
        ASSERT_EQ(result.objects.size(), 3);
        EXPECT_EQ(result.objects[0].toObject()["a"].toInt(), 1);
        EXPECT_TRUE(result.objects[1].toObject()["n"].isArray());
        EXPECT_EQ(result.objects[2].toObject()["b"].toInt(), 2);
        EXPECT_EQ(result.failed, 1);
    }
}

TEST(JsonArrayScanner, MembersKeepTheirTypes)
{
    const QByteArray body = QByteArrayLiteral(
        "[{\"i\":-42,\"r\":2.5,\"big\":18446744073709551615,\"huge\":1234567890123456789012345,"
        "\"t\":\"x\\ty\",\"b\":true,\"n\":null,\"a\":[1, 2 ],\"o\":{\"k\":[]},\"i\":7}]");
    // The checks sit inside the callback, so without this count a scanner that handed over nothing
    // would pass.
    int seen = 0;
    JsonArrayScanner scanner([&](const JsonObjectView& object) {
        ++seen;
        // Nine names but ten members: both "i" entries stay in the list, and find() answers with
        // the later one.
        ASSERT_EQ(object.members().size(), 10u);
        EXPECT_EQ(object.find("i")->type, JsonMember::Type::integer);
        EXPECT_EQ(object.find("i")->integer, 7); // the later duplicate
        EXPECT_EQ(object.find("r")->real, 2.5);
        // This is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807, so it is kept
        // as a real.
        EXPECT_EQ(object.find("big")->type, JsonMember::Type::real);
        EXPECT_DOUBLE_EQ(object.find("big")->real, 18446744073709551615.0);
        EXPECT_EQ(object.find("huge")->type, JsonMember::Type::real);
        EXPECT_EQ(object.find("t")->text, "x\ty");
        EXPECT_TRUE(object.find("b")->boolean);
        EXPECT_EQ(object.find("n")->type, JsonMember::Type::null);
        EXPECT_EQ(object.find("a")->type, JsonMember::Type::array);
        // Arrays and objects keep their JSON text as written, down to the space before the
        // bracket, whereas the string above has its escape resolved to a real tab.
        EXPECT_EQ(object.find("a")->text, "[1, 2 ]");
        EXPECT_EQ(object.find("o")->text, "{\"k\":[]}");
        EXPECT_EQ(object.find("missing"), nullptr);
    });
    scanner.add(body);
    EXPECT_EQ(seen, 1);
}
