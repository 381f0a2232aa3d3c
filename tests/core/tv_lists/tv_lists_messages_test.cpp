/*
 * Checks the JSON messages of tv lists from reading to applying. TvListsChanges::fromJson turns an
 * object into ops or refuses the whole set, TvListEntry::problem judges one list, toJson writes
 * the exact text of a message, and applyTvListsChanges carries the ops out on a FakeTvListsTarget
 * that logs its calls. Two kinds of fault are kept apart: a malformed set throws before there is
 * anything to apply, while a bad op in a readable set only gives a failed result at its own
 * position.
 */
#include "core/tv_lists/apply_tv_lists_changes.h"
#include "core/tv_lists/tv_lists_format_error.h"
#include "core/tv_lists/tv_lists_messages.h"
#include "tests/support/fake_tv_lists_target.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <ostream>
#include <stdexcept>

// Readable failures: "ok <id>" or the error code.
static void PrintTo(const TvListsOpResult& result, std::ostream* os)
{
    *os << (result.ok ? "ok " + result.id.value_or(QStringLiteral("-")).toStdString()
                      : result.error.toStdString());
}

namespace {

// Text that does not parse, or whose root is not an object, becomes an empty object without any
// error. A typo in a row would therefore be tested as {}.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Gives the message of the refusal, or "read" when the set is taken. Reading is not judging: a set
// can be read and still hold ops that fail when applied.
QString formatError(const char* json)
{
    try {
        TvListsChanges::fromJson(object(json));
        return QStringLiteral("read");
    } catch (const TvListsFormatError& e) {
        return e.message();
    }
}

// An entry without a problem has no value here, which becomes "valid". A member of the wrong type
// would throw from fromJson instead of being reported as a problem.
QString problemOf(const QByteArray& json)
{
    return TvListEntry::fromJson(object(json)).problem().value_or(QStringLiteral("valid"));
}

} // namespace

TEST(TvListsMessagesTest, ReadsChangeSetsOrRefusesThemWhole)
{
    // The cid is 8 lower-case hex digits given as a text, and ops is an array of 1 to 10 items.
    // The items need not be objects: ten numbers are read, eleven are refused for their count.
    // Inside a list, a name or url that is not a text refuses the whole set, while null counts as
    // absent.
    const struct {
        const char* json;
        const char* outcome;
    } rows[] = {
        {R"({"cid":"0a1b2c3d","ops":[{"op":"add"}]})", "read"},
        {R"({"cid":"0A1B2C3D","ops":[{"op":"add"}]})", "cid"},
        {R"({"cid":"0a1b2c3d4","ops":[{"op":"add"}]})", "cid"},
        {R"({"cid":12345678,"ops":[{"op":"add"}]})", "cid"},
        {R"({"cid":"0a1b2c3d","ops":[]})", "ops"},
        {R"({"cid":"0a1b2c3d","ops":{"op":"add"}})", "ops"},
        {R"({"cid":"0a1b2c3d","ops":[1,2,3,4,5,6,7,8,9,10,11]})", "ops"},
        {R"({"cid":"0a1b2c3d","ops":[1,2,3,4,5,6,7,8,9,10]})", "read"},
        {R"({"cid":"0a1b2c3d","ops":[{"op":"add","list":{"name":5}}]})", "name no es texto"},
        {R"({"cid":"0a1b2c3d","ops":[{"op":"add","list":{"kind":"m3u","url":["x"]}}]})", "url no es texto"},
        {R"({"cid":"0a1b2c3d","ops":[{"op":"add","list":{"kind":"m3u","url":null,"epg":null}}]})", "read"},
        // The op's own members are lenient: a name that is not a text is simply missing.
        {R"({"cid":"0a1b2c3d","ops":[{"op":7,"id":3,"name":5,"list":"x"}]})", "read"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatError(row.json), QLatin1String(row.outcome)) << row.json;

    // One set that mixes a text to be trimmed, an item that is no object, and a list whose members
    // follow different trimming rules.
    const TvListsChanges changes = TvListsChanges::fromJson(object(
        R"({"cid":"0a1b2c3d","ops":[{"op":"rename","id":"A","name":"  News  "},5,
            {"op":"add","list":{"name":" x ","kind":"xtream","server":" h.tv ","username":" u ","password":" ","active":"true"}}]})"));
    // The 5 is kept as an op rather than dropped, so that the results can later be matched to the
    // ops by position.
    ASSERT_EQ(changes.ops.size(), 3);
    EXPECT_EQ(changes.ops[0].name, QStringLiteral("News"));
    // An item that is no object becomes an op with an empty name, which applying then refuses as
    // "invalid".
    EXPECT_EQ(changes.ops[1].op, QString());
    const TvListEntry& entry = *changes.ops[2].list;
    EXPECT_EQ(entry.name, QStringLiteral("x"));
    EXPECT_EQ(entry.server, QStringLiteral("h.tv"));
    // Unlike the name and the server, the username keeps its outer spaces, as they may belong to
    // the credentials.
    EXPECT_EQ(entry.username, QStringLiteral(" u "));
    // Only a JSON boolean can switch a list on; the text "true" counts as false.
    EXPECT_FALSE(entry.active);
}

TEST(TvListsMessagesTest, EntryValidityFollowsTheAddPlaylistForm)
{
    const QByteArray name100 = QByteArray(100, 'n');
    const QByteArray longUrl = "http://h.tv/" + QByteArray(2048 - 12, 'p');
    const struct {
        QByteArray json;
        const char* problem;
    } rows[] = {
        {R"({"kind":"m3u","url":"lists.example/tv.m3u"})", "valid"},
        {R"({"kind":"m3u","url":"https://h.tv/a.m3u","epg":""})", "valid"},
        {R"({"kind":"m3u","url":"ftp://h.tv/a.m3u"})", "invalid"},
        {R"({"kind":"m3u","url":"http://"})", "invalid"},
        {R"({"kind":"m3u","url":"   "})", "invalid"},
        {R"({"kind":"m3u"})", "invalid"},
        {R"({"kind":"m3u","url":"h.tv","epg":"ftp://g.tv"})", "invalid"},
        {R"({"kind":"M3U","url":"h.tv"})", "invalid"},
        {R"({"url":"h.tv"})", "invalid"},
        {R"({"kind":"m3u","url":")" + longUrl + R"("})", "valid"},
        {R"({"kind":"m3u","url":")" + longUrl + R"(p"})", "invalid"},
        {R"({"kind":"m3u","url":"h.tv","name":")" + name100 + R"("})", "valid"},
        {R"({"kind":"m3u","url":"h.tv","name":")" + name100 + R"(n"})", "invalid"},
        {R"({"kind":"xtream","server":"h.tv:8080","username":"u","password":"   "})", "valid"},
        {R"({"kind":"xtream","server":"h.tv","username":"u","password":")" + QByteArray(256, 'p') + R"("})",
         "valid"},
        {R"({"kind":"xtream","server":"h.tv","username":"u","password":")" + QByteArray(257, 'p') + R"("})",
         "invalid"},
        {R"({"kind":"xtream","server":"h.tv","username":"","password":"p"})", "invalid"},
        {R"({"kind":"xtream","url":"h.tv","username":"u","password":"p"})", "invalid"},
    };
    // The long rows are cut to 120 bytes to keep failure messages readable.
    for (const auto& row : rows)
        EXPECT_EQ(problemOf(row.json), QLatin1String(row.problem)) << row.json.left(120).constData();

    // Lengths count UTF-16 units: 50 characters outside the basic plane are 100 units.
    QString astral;
    // Each character takes a surrogate pair, so 51 of them are 102 units, two over the limit of
    // 100.
    for (int i = 0; i < 51; ++i)
        astral += QString::fromUcs4(U"\U0001F4FA", 1);
    TvListEntry entry = TvListEntry::fromJson(object(R"({"kind":"m3u","url":"h.tv"})")).copyWith(astral);
    EXPECT_EQ(entry.problem(), QStringLiteral("invalid"));
    // Cutting at 100 units falls between two pairs and leaves 50 whole characters.
    EXPECT_EQ(entry.copyWith(astral.left(100)).problem(), std::nullopt);

    EXPECT_EQ(TvListEntry::normalizeUrl(QStringLiteral("  h.tv/x ")), QStringLiteral("http://h.tv/x"));
    EXPECT_EQ(TvListEntry::normalizeUrl(QStringLiteral(" https://h.tv ")), QStringLiteral("https://h.tv"));
    EXPECT_EQ(TvListEntry::normalizeUrl(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(TvListEntry::normalizeUrl(QStringLiteral("rtmp://h.tv")), std::nullopt);
}

TEST(TvListsMessagesTest, WritesEachFormInItsKeyOrder)
{
    // Sets up the optional members in different states: a url without value is written as null, an
    // empty epg is left out, and active appears only when it is true.
    TvListEntry m3u = FakeTvListsTarget::m3u(QStringLiteral("A1"), QStringLiteral("News \"HD\""), QString());
    m3u.url.reset();
    m3u.epg = QString();
    m3u.active = true;
    TvListEntry xtream;
    xtream.id = QStringLiteral("B2");
    xtream.name = QStringLiteral("Panel");
    xtream.kind = QStringLiteral("xtream");
    xtream.server = QStringLiteral("http://p.tv");
    // No username is set, so the expected text has "username":null.
    xtream.password = QStringLiteral("pw");
    TvListEntry guided =
        FakeTvListsTarget::m3u(QStringLiteral("C3"), QStringLiteral("G"), QStringLiteral("h.tv"));
    guided.epg = QStringLiteral("g.tv");

    // Compared as text, because the order of the keys is part of the expectation. QJsonObject
    // sorts its keys and would put "active" first.
    EXPECT_EQ(m3u.toJson(), R"({"id":"A1","name":"News \"HD\"","kind":"m3u","url":null,"active":true})");
    // Passing false leaves the id out; an add op writes its list in the same form.
    EXPECT_EQ(xtream.toJson(false),
              R"({"name":"Panel","kind":"xtream","server":"http://p.tv","username":null,"password":"pw"})");
    EXPECT_EQ(guided.toJson(), R"({"id":"C3","name":"G","kind":"m3u","url":"h.tv","epg":"g.tv"})");

    // Only rev and lists are set; the caps and the max_lists of 0 in the expected text are the
    // defaults of the struct.
    TvListsState state;
    state.rev = 7;
    state.lists = {m3u, xtream};
    EXPECT_EQ(
        state.toJson(),
        R"({"t":"state","rev":7,"caps":["add","rename","edit","delete"],"max_lists":0,"lists":[)"
        R"({"id":"A1","name":"News \"HD\"","kind":"m3u","url":null,"active":true},)"
        R"({"id":"B2","name":"Panel","kind":"xtream","server":"http://p.tv","username":null,"password":"pw"}]})");

    // The fields are op, id, name and list, in that order. Absent ones are not written, so an
    // empty op shrinks to {"op":""}.
    TvListsChanges changes{
        QStringLiteral("0a1b2c3d"),
        {TvListsOp{QStringLiteral("add"), std::nullopt, std::nullopt, guided},
         TvListsOp{QStringLiteral("rename"), QStringLiteral("A1"), QStringLiteral("N"), std::nullopt},
         TvListsOp{}}};
    EXPECT_EQ(changes.toJson(), R"({"t":"changes","cid":"0a1b2c3d","ops":[)"
                                R"({"op":"add","list":{"name":"G","kind":"m3u","url":"h.tv","epg":"g.tv"}},)"
                                R"({"op":"rename","id":"A1","name":"N"},{"op":""}]})");

    // A success without an id is written as plain {"ok":true}, and an error appears only on a
    // failure.
    const TvListsResult result{QStringLiteral("0a1b2c3d"),
                               8,
                               {TvListsOpResult::succeeded(QStringLiteral("A1")),
                                TvListsOpResult::succeeded(std::nullopt),
                                TvListsOpResult::failed(QStringLiteral("not_found"))}};
    EXPECT_EQ(result.toJson(), R"({"t":"result","cid":"0a1b2c3d","rev":8,"results":[)"
                               R"({"ok":true,"id":"A1"},{"ok":true},{"ok":false,"error":"not_found"}]})");
    // The answer to a set that could not be read: no cid to repeat, so it is empty, and a single
    // "invalid" in place of results per op.
    EXPECT_EQ(TvListsResult::unreadable(3).toJson(),
              R"({"t":"result","cid":"","rev":3,"results":[{"ok":false,"error":"invalid"}]})");

    // What is written reads back the same.
    const TvListsChanges again = TvListsChanges::fromJson(QJsonDocument::fromJson(changes.toJson()).object());
    // The texts are compared, not the structs, because the id C3 of guided is not written in an
    // add op and cannot come back.
    EXPECT_EQ(again.toJson(), changes.toJson());
}

TEST(TvListsMessagesTest, AppliesEachOpByTheRules)
{
    // Starts with lists A and B, so that an op on Z meets an id that does not exist.
    FakeTvListsTarget target;
    target.entries = {
        FakeTvListsTarget::m3u(QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("h.tv/1")),
        FakeTvListsTarget::m3u(QStringLiteral("B"), QStringLiteral("Two"), QStringLiteral("h.tv/2"))};
    // The add carries the id of an existing list, which must be ignored: the result is NEW1 and A
    // is not replaced. The two renames to blanks differ only in their id, and Z gives "not_found"
    // where A gives "invalid", so the id is looked up before the name is judged. An empty id is
    // "invalid", not "not_found".
    const TvListsChanges changes = TvListsChanges::fromJson(object(R"({"cid":"00000001","ops":[
        {"op":"add","id":"A","list":{"name":"Three","kind":"m3u","url":"h.tv/3"}},
        {"op":"add","list":{"name":"Bad","kind":"m3u","url":"ftp://h.tv"}},
        42,
        {"op":"move","id":"A"},
        {"op":"rename","id":"A","name":"   "},
        {"op":"rename","id":"Z","name":"   "},
        {"op":"edit","id":"A"},
        {"op":"rename","id":"","name":"x"},
        {"op":"rename","id":"A","name":" Uno "},
        {"op":"delete","id":"B"}]})"));
    const QList<TvListsOpResult> results = runTask(applyTvListsChanges(changes, target));

    // One result per op in the order of the set; the failures in between stop nothing.
    const QList<TvListsOpResult> expected = {
        TvListsOpResult::succeeded(QStringLiteral("NEW1")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::failed(QStringLiteral("not_found")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::failed(QStringLiteral("invalid")),
        TvListsOpResult::succeeded(QStringLiteral("A")),
        TvListsOpResult::succeeded(QStringLiteral("B")),
    };
    EXPECT_EQ(results, expected);
    // Only the three ops that succeed reach the target, and the new name arrives there already
    // trimmed.
    EXPECT_EQ(target.calls, QStringList({"add:NEW1", "rename:A:Uno", "delete:B"}));
}

TEST(TvListsMessagesTest, TargetFailuresFailOnlyTheirOpOneAtATime)
{
    FakeTvListsTarget target;
    target.entries = {
        FakeTvListsTarget::m3u(QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("h.tv/1"))};
    // Makes each call last a while, so that ops started together would overlap and show in
    // mostRunning.
    target.delay = std::chrono::milliseconds(5);
    // Two kinds of failure: a TvListsApplyException carries a code meant for the answer, while
    // std::out_of_range stands for an error nobody expected.
    target.fail = [](const QString& op) {
        if (op == QLatin1String("add")) throw TvListsApplyException(QStringLiteral("load_failed"));
        if (op == QLatin1String("edit")) throw std::out_of_range("secret detail");
    };
    const TvListsChanges changes = TvListsChanges::fromJson(object(R"({"cid":"00000002","ops":[
        {"op":"add","list":{"kind":"m3u","url":"h.tv/2"}},
        {"op":"edit","id":"A","list":{"kind":"xtream","server":"p.tv","username":"u","password":"p"}},
        {"op":"rename","id":"A","name":"Uno"},
        {"op":"delete","id":"A"}]})"));

    // Capturing has to begin before the ops run, because the line to be checked is written while
    // they are applied.
    testing::internal::CaptureStderr();
    const QList<TvListsOpResult> results = runTask(applyTvListsChanges(changes, target));
    const std::string console = testing::internal::GetCapturedStderr();

    // The code of the first failure is passed on as it is; the unexpected one becomes a plain
    // "failed". Rename and delete still run after both.
    const QList<TvListsOpResult> expected = {TvListsOpResult::failed(QStringLiteral("load_failed")),
                                             TvListsOpResult::failed(QStringLiteral("failed")),
                                             TvListsOpResult::succeeded(QStringLiteral("A")),
                                             TvListsOpResult::succeeded(QStringLiteral("A"))};
    EXPECT_EQ(results, expected);
    // The console names only the type of the exception. Its text, "secret detail", must appear
    // neither here nor in the result.
    EXPECT_EQ(console, "[Vexilo] tv-lists: operación fallida (std::out_of_range)\n");
    // The add and the edit threw, so the log holds only the ops that were carried out.
    EXPECT_EQ(target.calls, QStringList({"rename:A:Uno", "delete:A"}));
    EXPECT_EQ(target.mostRunning, 1);
}
