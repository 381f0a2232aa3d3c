/*
 * Runs a whole TV session against a loopback relay, a fake list target and a test phone that
 * shares the session's keys through the QR link. The phone puts sealed change sets on the relay; a
 * tick polls them, applies them to the target and posts a result, with a fresh state after a
 * change set that was applied. Tests normally drive this by calling tick() themselves and use a
 * short poll unit where the timer itself is under test. The relay's request counts and recorded
 * bodies show what was sent, and the target's calls show what was applied.
 */
#include "app/tv_lists/tv_lists_tv_session.h"
#include "core/tv_lists/tv_lists_crypto.h"
#include "tests/support/fake_tv_lists_target.h"
#include "tests/support/loopback_tv_lists_relay.h"
#include "tests/support/run_task.h"
#include "tests/support/test_tv_lists_phone.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QJsonObject parsed(const QByteArray& json)
{
    // Text that is not a JSON object gives an empty object here, so a wrong body shows up as
    // missing keys in the checks.
    return QJsonDocument::fromJson(json).object();
}

TvListsChanges changesOf(const char* json)
{
    return TvListsChanges::fromJson(parsed(json));
}

QByteArray compact(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so the expected texts in these tests list keys
    // alphabetically, whatever order the sender wrote.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class TvListsSessionTest : public testing::Test {
protected:
    TvListsSessionTest()
    {
        // Every test starts with this single list, which is why the change sets below name A1 and
        // an unknown id such as ZZ fails.
        target.entries = {
            FakeTvListsTarget::m3u(QStringLiteral("A1"), QStringLiteral("One"), QStringLiteral("h.tv/1"))};
    }

    // Polls only when a test calls tick(), unless it asks for a short unit.
    std::unique_ptr<TvListsTvSession> makeSession(std::chrono::milliseconds pollUnit = 1h,
                                                  std::chrono::milliseconds requestLimit = 5s)
    {
        // With a poll unit of one hour the timer stays out of a test's way, while the short
        // keep-alive and close steps let the waiting tests finish quickly.
        TvListsSessionTimes times;
        times.pollUnit = pollUnit;
        times.keepAlive = 20ms;
        times.closeStep = 5ms;
        return std::make_unique<TvListsTvSession>(
            TvListsTvApi(relay.origin(), requestLimit), QStringLiteral("es"),
            QString::fromLatin1(TvListsTvSession::platformName), target, times);
    }

    // The order matters: the phone takes its keys from the QR link, which is empty until start()
    // has succeeded.
    std::unique_ptr<TvListsTvSession> started(std::chrono::milliseconds pollUnit = 1h,
                                              std::chrono::milliseconds requestLimit = 5s)
    {
        auto session = makeSession(pollUnit, requestLimit);
        runTask(session->start());
        phone = std::make_unique<TestTvListsPhone>(relay, session->qrUrl());
        return session;
    }

    LoopbackTvListsRelay relay;
    FakeTvListsTarget target;
    // Built from the relay and therefore declared after it: members are destroyed in reverse
    // order, so the phone goes first.
    std::unique_ptr<TestTvListsPhone> phone;
};

} // namespace

TEST_F(TvListsSessionTest, OpensThePairingAndPublishesTheFirstState)
{
    auto session = started();
    // The relay's unshaped open answer gives a period of one unit, here one hour.
    EXPECT_EQ(session->pollPeriod(), 1h);
    EXPECT_TRUE(session->qrUrl().startsWith(relay.origin().toString() + QStringLiteral("/p#")));
    EXPECT_TRUE(relay.hasPairing(phone->keys().id));

    const QList<HttpRequest> requests = relay.server().requests();
    // Starting takes exactly two requests: the open, then the first state. The indexes below rely
    // on that order.
    ASSERT_EQ(requests.size(), 2);
    for (const HttpRequest& request : requests)
        EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(requests[0].body,
              R"({"v":1,"id":")" + phone->keys().id.toLatin1() + R"(","platform":"linux","locale":"es"})");
    const QJsonObject stateBody = parsed(requests[1].body);
    EXPECT_TRUE(requests[1].body.startsWith(R"({"tv_token":")")) << requests[1].body.constData();
    // The state travels inside the blob; beside it the body has just the token. The phone has to
    // open the blob to read the lists checked below.
    EXPECT_EQ(stateBody.keys(), QStringList({"blob", "tv_token"}));

    EXPECT_EQ(compact(*phone->state()),
              R"({"caps":["add","rename","edit","delete"],"lists":[{"id":"A1","kind":"m3u","name":"One",)"
              R"("url":"h.tv/1"}],"max_lists":0,"rev":1,"t":"state"})");
    runTask(session->close());
}

TEST_F(TvListsSessionTest, ReadsTheOpenAnswerOrFailsToStart)
{
    // A whole interval is clamped to 1 to 60 units, so 0 and -3 give 1 and 3600 gives 60. A
    // missing, text or fractional interval falls back to 2. The token and the page address have no
    // fallback: without a usable one the start fails.
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> shape;
        std::optional<int> units; // none: start fails
    } rows[] = {
        {"no interval", [](QJsonObject& a) { a.remove(QStringLiteral("interval")); }, 2},
        {"text interval", [](QJsonObject& a) { a[QStringLiteral("interval")] = QStringLiteral("5"); }, 2},
        {"fractional interval", [](QJsonObject& a) { a[QStringLiteral("interval")] = 2.5; }, 2},
        {"interval 5", [](QJsonObject& a) { a[QStringLiteral("interval")] = 5; }, 5},
        {"interval 0", [](QJsonObject& a) { a[QStringLiteral("interval")] = 0; }, 1},
        {"interval -3", [](QJsonObject& a) { a[QStringLiteral("interval")] = -3; }, 1},
        {"interval 3600", [](QJsonObject& a) { a[QStringLiteral("interval")] = 3600; }, 60},
        {"no tv_token", [](QJsonObject& a) { a.remove(QStringLiteral("tv_token")); }, std::nullopt},
        {"numeric tv_token", [](QJsonObject& a) { a[QStringLiteral("tv_token")] = 7; }, std::nullopt},
        {"no url", [](QJsonObject& a) { a.remove(QStringLiteral("url")); }, std::nullopt},
        {"plain http page",
         [](QJsonObject& a) { a[QStringLiteral("url")] = QStringLiteral("http://tv.example/p"); },
         std::nullopt},
        {"page with a fragment",
         [](QJsonObject& a) { a[QStringLiteral("url")] = QStringLiteral("https://tv.example/p#k"); },
         std::nullopt},
        {"https page",
         [](QJsonObject& a) { a[QStringLiteral("url")] = QStringLiteral("https://tv.example/p"); }, 1},
    };
    for (const auto& row : rows) {
        // The shape edits the relay's open answer in place and stays set until replaced, so each
        // row installs its own before starting a new session.
        relay.shapeOpenAnswer(row.shape);
        auto session = makeSession(1000ms);
        if (!row.units) {
            EXPECT_THROW(runTask(session->start()), TvListsRelayError) << row.name;
            // A failed start must leave no link behind, or a screen could show a code for a
            // pairing that does not work.
            EXPECT_EQ(session->qrUrl(), QString()) << row.name;
            continue;
        }
        runTask(session->start());
        // With a unit of 1000 ms, "interval 5" must give 5000 ms.
        EXPECT_EQ(session->pollPeriod(), 1000ms * *row.units) << row.name;
        runTask(session->close());
    }

    // Without a language no "locale" is sent; a relay that fails fails the start.
    relay.shapeOpenAnswer({});
    relay.failNext("open", HttpResponse::text(R"({"error":"busy"})", 503));
    TvListsTvSession session(TvListsTvApi(relay.origin()), std::nullopt,
                             QString::fromLatin1(TvListsTvSession::platformName), target);
    try {
        runTask(session.start());
        ADD_FAILURE() << "started";
    } catch (const TvListsHttpException& e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_EQ(e.code(), QStringLiteral("busy"));
    }
    // The queued failure was used up by the first attempt, so the same session object can start
    // again after a failed start.
    runTask(session.start());
    EXPECT_FALSE(relay.bodies("open").last().contains("locale"));
    runTask(session.close());
}

TEST_F(TvListsSessionTest, PollAnswersOfEveryShape)
{
    auto session = started();
    QSignalSpy connected(session.get(), &TvListsTvSession::phoneConnected);
    QSignalSpy ended(session.get(), &TvListsTvSession::ended);

    // No entry here is usable: a numeric blob, a text number and a bare 7. The "phone" value is
    // text, not a boolean. The poll must get through them without applying or answering anything.
    relay.failNext("poll", HttpResponse::text(
                               R"({"changes":[{"n":1,"blob":5},{"n":"2","blob":"x"},7],"phone":"true"})"));
    runTask(session->tick());
    relay.failNext("poll", HttpResponse::text(R"({"changes":"none","phone":1})"));
    runTask(session->tick());
    EXPECT_EQ(relay.requestCount("result"), 0);
    EXPECT_EQ(target.calls, QStringList());

    // The first connected poll tells once.
    phone->connect();
    runTask(session->tick());
    runTask(session->tick());
    EXPECT_TRUE(spinUntil([&] { return connected.size() == 1; }));

    // A relay's error answer writes nothing and polling goes on; any other failure is logged.
    testing::internal::CaptureStderr();
    relay.failNext("poll", HttpResponse::text(R"({"error":"busy"})", 500));
    runTask(session->tick());
    relay.failNext("poll", HttpResponse::text("<html><body>Bad gateway</body></html>", 502)
                               .withHeader("Content-Type", "text/html"));
    runTask(session->tick());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Counted after both failures, so the next tick proves that an error answer does not stop the
    // polling.
    const int polls = relay.requestCount("poll");
    runTask(session->tick());
    EXPECT_EQ(relay.requestCount("poll"), polls + 1);

    // A 404 ends the session once; nothing is polled or closed after it.
    relay.drop(phone->keys().id);
    runTask(session->tick());
    runTask(session->tick());
    EXPECT_TRUE(session->isEnded());
    EXPECT_TRUE(spinUntil([&] { return ended.size() == 1; }));
    // One poll came from the tick before the drop and one met the 404. The second tick after the
    // drop sent nothing, hence two more and not three.
    EXPECT_EQ(relay.requestCount("poll"), polls + 2);
    runTask(session->close());
    // The relay has already forgotten the pairing, so close() completes without a request.
    EXPECT_EQ(relay.requestCount("close"), 0);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(connected.size(), 1);
}

TEST_F(TvListsSessionTest, AStalledPollFailsAtItsLimitAndTheTimerPollsAgain)
{
    // Here the timer does the polling, every 30 ms, and a request may last 300 ms. The stalled
    // headers would take 30 s, so just the limit can free the session in time.
    auto session = started(30ms, 300ms);
    HttpResponse stall = HttpResponse::text("{}");
    stall.headerDelayMs = 30000;
    relay.failNext("poll", stall);
    testing::internal::CaptureStderr();
    // The stalled poll, then at least one answered one.
    EXPECT_TRUE(spinUntil([&] { return relay.requestCount("poll") >= 3; }));
    runTask(session->close());
    const std::string console = testing::internal::GetCapturedStderr();
    // Unlike an HTTP error answer, which stays silent, a timeout is logged, with the kind of
    // failure and the news that polling goes on.
    EXPECT_NE(console.find("[Vexilo] tv-lists: consulta fallida (TvListsRelayError); se reintenta\n"),
              std::string::npos)
        << console;
    // A timed-out poll does not end the pairing, so close() still has to tell the relay, and does
    // so once.
    EXPECT_EQ(relay.requestCount("close"), 1);
}

TEST_F(TvListsSessionTest, AnAnswerTooLargeToReadEndsThePairingAndSaysSo)
{
    auto session = started(20ms);
    QSignalSpy unreceivable(session.get(), &TvListsTvSession::unreceivable);
    QSignalSpy ended(session.get(), &TvListsTvSession::ended);
    // What waits at the relay comes back with every poll: polling on would fail for good.
    relay.failNext("poll", HttpResponse::text(QByteArray(TvListsTvApi::maxReplyBytes + 1, ' ')));
    testing::internal::CaptureStderr();
    // No tick is called in this test: the 20 ms timer fetches the answer, which is one byte over
    // the limit.
    EXPECT_TRUE(spinUntil([&] { return unreceivable.size() == 1; }));
    EXPECT_TRUE(session->isEnded());
    // The session closes the pairing by itself here, before the test calls close().
    EXPECT_TRUE(spinUntil([&] { return relay.requestCount("close") == 1; }));
    const int polls = relay.requestCount("poll");
    QTest::qWait(100); // five poll periods: no poll follows the end
    EXPECT_EQ(relay.requestCount("poll"), polls);
    runTask(session->close());
    // The later close() finds the pairing already closed and must not send a second request.
    EXPECT_EQ(relay.requestCount("close"), 1);
    EXPECT_EQ(unreceivable.size(), 1);
    // isEnded() is true, yet ended stays silent: unreceivable alone reports this case, so a
    // listener is not told twice.
    EXPECT_EQ(ended.size(), 0);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[Vexilo] tv-lists: respuesta demasiado grande; se cierra el emparejamiento\n"),
              std::string::npos)
        << console;
}

TEST_F(TvListsSessionTest, AppliesAChangeSetOnceAndAnswersWithAFreshState)
{
    auto session = started();
    QSignalSpy applying(session.get(), &TvListsTvSession::applying);
    QSignalSpy applied(session.get(), &TvListsTvSession::applied);
    const TvListsChanges rename =
        changesOf(R"({"cid":"0000000a","ops":[{"op":"rename","id":"A1","name":"Uno"}]})");

    testing::internal::CaptureStderr();
    // The same change set goes out twice under two relay numbers, as after a repeated send. The
    // cid, not the number, marks it as a repeat.
    const qint64 first = phone->send(rename);
    const qint64 again = phone->send(rename);
    runTask(session->tick());
    const std::string console = testing::internal::GetCapturedStderr();

    EXPECT_EQ(target.calls, QStringList({"rename:A1:Uno"}));
    // The first state had revision 1 and the one applied rename makes it 2; the repeat does not
    // raise it again.
    EXPECT_EQ(session->revision(), 2);
    EXPECT_EQ(compact(*phone->result(first)),
              R"({"cid":"0000000a","results":[{"id":"A1","ok":true}],"rev":2,"t":"result"})");
    const QJsonObject state = *phone->stateWithResult(first);
    EXPECT_EQ(state[QStringLiteral("rev")].toInt(), 2);
    EXPECT_EQ(state[QStringLiteral("lists")][0][QStringLiteral("name")].toString(), QStringLiteral("Uno"));
    // A repeat is answered with empty results and the current revision, and without a state, so
    // the phone gets its answer though nothing is applied.
    EXPECT_EQ(compact(*phone->result(again)), R"({"cid":"0000000a","results":[],"rev":2,"t":"result"})");
    EXPECT_FALSE(relay.answerTo(phone->keys().id, again)->state);
    // The 13 characters are the opening of the body up to the token's first quote, so this checks
    // that the token is the first key.
    EXPECT_EQ(relay.bodies("result").first().left(13), R"({"tv_token":")");

    EXPECT_TRUE(spinUntil([&] { return applied.size() == 1; }));
    ASSERT_EQ(applying.size(), 1);
    EXPECT_EQ(applying[0][0].value<TvListsChanges>().cid, QStringLiteral("0000000a"));

    // The console names steps and outcomes, never the pairing, its token, a blob or a link.
    EXPECT_NE(console.find("[Vexilo] tv-lists: sobre abierto en "), std::string::npos);
    EXPECT_NE(console.find(" ms: rename\n"), std::string::npos);
    EXPECT_NE(console.find("[Vexilo] tv-lists: aplicado en "), std::string::npos);
    EXPECT_NE(console.find(" ms: ok\n"), std::string::npos);
    EXPECT_NE(console.find("[Vexilo] tv-lists: resultado enviado a los "), std::string::npos);
    const QString token = parsed(relay.bodies("poll").first())[QStringLiteral("tv_token")].toString();
    // The text "http" stands for links of any kind, and the fragment covers the keys carried by
    // the QR link.
    for (const QString& secret : {phone->keys().id, token, phone->keys().fragment(), QStringLiteral("http")})
        EXPECT_EQ(console.find(secret.toStdString()), std::string::npos) << secret.toStdString();

    // A change set whose ops all fail keeps the revision and still sends a state.
    const qint64 failing = phone->send(changesOf(R"({"cid":"0000000b","ops":[{"op":"delete","id":"ZZ"}]})"));
    runTask(session->tick());
    // The failed op reports its error without an id, and the revision stays at 2 because no list
    // changed.
    EXPECT_EQ(compact(*phone->result(failing)),
              R"({"cid":"0000000b","results":[{"error":"not_found","ok":false}],"rev":2,"t":"result"})");
    EXPECT_EQ((*phone->stateWithResult(failing))[QStringLiteral("rev")].toInt(), 2);
    runTask(session->close());
}

TEST_F(TvListsSessionTest, RefusesUnreadableEnvelopesWithAnInvalidResult)
{
    auto session = started();
    QSignalSpy rejected(session.get(), &TvListsTvSession::rejected);
    // A readable delete of A1: if a damaged copy were accepted, the call would appear in the
    // target's list.
    const QString good =
        TvListsCrypto::seal(phone->keys(), TvListsEnvelopeType::changes,
                            R"({"t":"changes","cid":"0000000c","ops":[{"op":"delete","id":"A1"}]})");
    QByteArray tampered = QByteArray::fromBase64(good.toLatin1());
    // Flipping a single bit in the decoded bytes keeps the length and the base64 form valid, so
    // the decryption itself has to notice the change.
    tampered[40] = char(tampered[40] ^ 1);
    // Four ways to be unreadable: altered bytes, a cut end, a text over the size limit, and a
    // properly sealed envelope whose contents are not a valid change set.
    const QString blobs[] = {
        QString::fromLatin1(tampered.toBase64()),
        good.chopped(8),
        QString(TvListsCrypto::maxEnvelopeText + 4, QLatin1Char('A')),
        TvListsCrypto::seal(phone->keys(), TvListsEnvelopeType::changes,
                            R"({"t":"changes","cid":"X","ops":[]})"),
    };
    QList<qint64> numbers;
    for (const QString& blob : blobs)
        numbers.append(phone->sendSealed(blob));
    runTask(session->tick());

    for (qint64 n : numbers) {
        // The answer has an empty cid even for the last blob, whose cid was "X": nothing from a
        // refused envelope is echoed. The revision stays at 1.
        EXPECT_EQ(compact(*phone->result(n)),
                  R"({"cid":"","results":[{"error":"invalid","ok":false}],"rev":1,"t":"result"})");
        EXPECT_FALSE(relay.answerTo(phone->keys().id, n)->state);
    }
    EXPECT_EQ(target.calls, QStringList());
    // One signal for each refused envelope, all from a single tick, so a bad one does not hold up
    // those behind it.
    EXPECT_TRUE(spinUntil([&] { return rejected.size() == 4; }));
    runTask(session->close());
}

TEST_F(TvListsSessionTest, EnvelopesAfterAFailedAnswerWaitForTheNextTick)
{
    auto session = started();
    const qint64 first =
        phone->send(changesOf(R"({"cid":"00000001","ops":[{"op":"rename","id":"A1","name":"X"}]})"));
    const qint64 second =
        phone->send(changesOf(R"({"cid":"00000002","ops":[{"op":"rename","id":"A1","name":"Y"}]})"));
    // Only the next result request fails, so the first envelope is applied but its answer never
    // reaches the relay.
    relay.failNext("result", HttpResponse::text(R"({"error":"busy"})", 500));
    runTask(session->tick());
    // The tick stops at the failed answer: the rename to Y is neither applied nor answered yet,
    // which keeps the order of the changes.
    EXPECT_EQ(target.calls, QStringList({"rename:A1:X"}));
    EXPECT_FALSE(relay.answerTo(phone->keys().id, first));
    EXPECT_FALSE(relay.answerTo(phone->keys().id, second));

    // The first is still pending: answered as a repeat, not applied again.
    runTask(session->tick());
    EXPECT_EQ(target.calls, QStringList({"rename:A1:X", "rename:A1:Y"}));
    // The revision is still 2 from the rename to X, since this answer is posted before Y is
    // applied. Y then raises it to 3.
    EXPECT_EQ(compact(*phone->result(first)), R"({"cid":"00000001","results":[],"rev":2,"t":"result"})");
    EXPECT_EQ((*phone->result(second))[QStringLiteral("rev")].toInt(), 3);
    runTask(session->close());
}

TEST_F(TvListsSessionTest, KeepsThePairingAliveWhileASlowTargetAppliesAndClosesAfterTheResult)
{
    auto session = started();
    QSignalSpy applying(session.get(), &TvListsTvSession::applying);
    // While this is set the fake target does not finish its work, so the tick stays in the
    // applying step until the test releases it.
    target.hold = true;
    phone->send(changesOf(R"({"cid":"0000000d","ops":[{"op":"delete","id":"A1"}]})"));
    // Kept as a running task instead of being waited for: waiting here would block, as the hold is
    // released further down.
    auto ticking = session->tick();
    ASSERT_TRUE(spinUntil([&] { return applying.size() == 1; }));

    const int polls = relay.requestCount("poll");
    // These polls come from the 20 ms keep-alive, as the poll timer is set to an hour.
    EXPECT_TRUE(spinUntil([&] { return relay.requestCount("poll") >= polls + 2; }));
    // A tick that finds another one running returns at once instead of applying the same envelope
    // a second time.
    auto another = session->tick();
    EXPECT_TRUE(another.isReady());

    auto closing = session->close();
    // Closing waits for the change in progress, and the keep-alive must go on meanwhile or the
    // pairing could lapse before the result is sent.
    EXPECT_TRUE(spinUntil([&] { return relay.requestCount("poll") >= polls + 4; }));
    EXPECT_EQ(relay.requestCount("close"), 0);
    EXPECT_FALSE(closing.isReady());

    target.hold = false;
    runTask(std::move(closing));
    // When close() finishes, the held tick has finished as well.
    EXPECT_TRUE(ticking.isReady());
    QList<QByteArray> paths;
    for (const HttpRequest& request : relay.server().requests())
        paths.append(request.path);
    ASSERT_EQ(paths.count("/v1/tv-lists/close"), 1);
    // The order of the recorded requests proves that the result was posted before the pairing was
    // closed.
    EXPECT_GT(paths.lastIndexOf("/v1/tv-lists/close"), paths.lastIndexOf("/v1/tv-lists/result"));
    EXPECT_EQ(target.calls, QStringList({"delete:A1"}));
}
