/*
 * Drives the pairing dialog end to end against a relay on the loopback interface, with a test
 * phone sending change sets and a real controller applying them. The fixture loads one stored
 * list, then open() starts the dialog, waits for its link, builds the phone from that link and
 * waits for the connection. Tests then spin the event loop until a phase, message or signal
 * appears, because relay traffic, loads and the closing pause arrive asynchronously. The relay
 * address and the television mode are process-wide, so whoever sets them has to put them back. The
 * last test checks the service's address rules without a dialog.
 */
#include "app/screens/tv_lists/tv_lists_dialog_state.h"
#include "app/tv_lists/tv_lists_pairings.h"

#include "app/l10n/message_functions.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/tv_lists/tv_lists_service.h"
#include "app/tv/television_scope.h"
#include "core/util/service_host.h"
#include "tests/support/app_controller_fixture.h"
#include "tests/support/loopback_tv_lists_relay.h"
#include "tests/support/test_tv_lists_phone.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class TvListsDialogStateTest : public AppControllerTest {
protected:
    void SetUp() override
    {
        AppControllerTest::SetUp();
        // The routes and the stored source have to be in place before init(), which loads /a.m3u;
        // the relay address has to be set before a dialog begins.
        overrideTvListsServiceAddress(relay.origin());
        server.route("/a.m3u", HttpResponse::text(channelList(3)));
        server.route("/b.m3u", HttpResponse::text(channelList(2, "Other")));
        // Headers, then nothing: the provider is slow.
        HttpResponse stalled = HttpResponse::text(channelList(3));
        stalled.stallAfterBytes = 0;
        server.route("/lenta.m3u", stalled);
        // Shortened so that a stalled load turns slow within a fraction of a second; the slow-load
        // test waits for that flag.
        loaderOptions.limits.slowNotice = 200ms;
        storeSources({link(QStringLiteral("00000000000000AA"), QStringLiteral("/a.m3u"))},
                     QStringLiteral("00000000000000AA"));
        make();
        runTask(controller->init());
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
    }

    void TearDown() override
    {
        // The dialog goes first, while the relay, the pairings and the recorder its signal writes
        // to still exist. Destroying it is what sends the close request.
        dialog.reset();
        // Lets the closing pairings reach the relay before it goes.
        spinUntil([] { return false; }, 100ms);
        // An empty optional removes the override, which would otherwise carry over into the next
        // test. An empty QUrl is different: it stands for having no relay.
        overrideTvListsServiceAddress(std::nullopt);
        AppControllerTest::TearDown();
    }

    // A shown dialog, its pairing open and its phone connected.
    void open(bool connectPhone = true)
    {
        // Session times, close delay, controller and pairings are all handed over before begin(),
        // which opens the pairing. With connectPhone false the phone is still built from the link,
        // so its keys give the pairing's id, but the dialog stays in "waiting".
        dialog = std::make_unique<TvListsDialogState>();
        TvListsSessionTimes times;
        times.pollUnit = 40ms;
        times.keepAlive = 100ms;
        times.closeStep = 10ms;
        dialog->setSessionTimes(times);
        dialog->setCloseDelay(closeDelay);
        dialog->setController(controller.get());
        dialog->setPairings(&pairings);
        phases = std::make_unique<QStringList>();
        // Records phase transitions rather than signals: "connected", "connected", "applying" is
        // kept as "connected", "applying". With the dialog as context object, the connection ends
        // when the dialog does.
        QObject::connect(dialog.get(), &TvListsDialogState::changed, dialog.get(), [this] {
            if (phases->isEmpty() || phases->last() != dialog->phaseName()) phases->append(dialog->phaseName());
        });
        dialog->begin();
        ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("waiting"); }));
        phone = std::make_unique<TestTvListsPhone>(relay, dialog->pairingUrl());
        if (!connectPhone) return;
        phone->connect();
        ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("connected"); }));
    }

    // Returns the number under which the phone later finds the answer, as in phone->result(n).
    qint64 send(const QByteArray& json)
    {
        return phone->send(TvListsChanges::fromJson(QJsonDocument::fromJson(json).object()));
    }
    QByteArray addOf(const QString& path, const char* cid = "0000000a") const
    {
        // The values are pasted in unescaped, so a quote or backslash in one would break the JSON,
        // and send() would then pass on an empty object instead of reporting an error.
        return R"({"cid":")" + QByteArray(cid) + R"(","ops":[{"op":"add","list":{"name":"Nueva","kind":"m3u","url":")" +
               server.url(path).toString().toUtf8() + R"("}}]})";
    }
    static QByteArray renameTo(const char* name, const char* cid)
    {
        // The id is that of the list stored in SetUp, so the rename hits an existing source and
        // needs no load.
        return R"({"cid":")" + QByteArray(cid) + R"(","ops":[{"op":"rename","id":"00000000000000AA","name":")" +
               QByteArray(name) + R"("}]})";
    }

    // Members are destroyed in reverse order, so the relay and the pairings outlive the dialog and
    // the phone, which refer to them.
    LoopbackTvListsRelay relay;
    // The program's pairings at the relay, counted.
    int pairingsOpened = 0;
    // Counts and then delegates to the real relay factory, so the sessions under test are genuine
    // ones.
    TvListsPairings pairings{[this](std::optional<QString> language, QString platform, TvListsTarget& target,
                                    TvListsSessionTimes times) {
        ++pairingsOpened;
        return TvListsPairings::relay()(std::move(language), std::move(platform), target, times);
    }};
    // Read by open(), so a test that wants another pause has to change it before calling that.
    std::chrono::milliseconds closeDelay = 400ms;
    std::unique_ptr<TvListsDialogState> dialog;
    std::unique_ptr<QStringList> phases;
    std::unique_ptr<TestTvListsPhone> phone;
};

} // namespace

TEST_F(TvListsDialogStateTest, RenamesNeverShowApplyingAndCloseAfterTheirLines)
{
    open();
    QSignalSpy closing(dialog.get(), &TvListsDialogState::closeRequested);
    // Drops the phases of opening and connecting, so that what follows belongs to this change set
    // alone.
    phases->clear();
    send(renameTo("Salón", "0000000b"));

    ASSERT_TRUE(spinUntil([&] { return !dialog->message().isEmpty(); }));
    QElapsedTimer sinceApplied;
    sinceApplied.start();
    EXPECT_EQ(dialog->message(), currentL10n().tvListsUpdated(QStringLiteral("Salón")));
    EXPECT_EQ(dialog->phaseName(), QStringLiteral("connected"));
    EXPECT_FALSE(phases->contains(QStringLiteral("applying"))) << phases->join(',').toStdString();
    EXPECT_EQ(controller->sources().first()->name(), QStringLiteral("Salón"));

    ASSERT_TRUE(spinUntil([&] { return closing.size() > 0; }));
    // The timer starts only once the spin loop has noticed the message, slightly after the dialog
    // began its pause, so the measured time may fall short. With a 400 ms delay the bound is 300
    // ms.
    EXPECT_GE(sinceApplied.elapsed(), closeDelay.count() - 100);
    EXPECT_EQ(closing.size(), 1);
}

TEST_F(TvListsDialogStateTest, AnAddShowsApplyingThenAddedAndCloses)
{
    open();
    QSignalSpy closing(dialog.get(), &TvListsDialogState::closeRequested);
    // The recorder is empty from here, so it takes the next signalled phase whatever it is. A
    // changed signal while still "connected" would put that first and fail the exact comparison
    // below.
    phases->clear();
    send(addOf(QStringLiteral("/b.m3u")));

    ASSERT_TRUE(spinUntil([&] { return closing.size() > 0; }));
    EXPECT_EQ(*phases, (QStringList{QStringLiteral("applying"), QStringLiteral("added")}));
    EXPECT_EQ(dialog->message(), currentL10n().tvListsAdded(QStringLiteral("Nueva")));
    ASSERT_EQ(controller->sources().size(), 2);
    // Adding a list also selects it, ahead of the one that was loaded before.
    EXPECT_EQ(controller->selected()->name(), QStringLiteral("Nueva"));
}

TEST_F(TvListsDialogStateTest, AFailedAddShowsTheLoadMessageAndStays)
{
    open();
    QSignalSpy closing(dialog.get(), &TvListsDialogState::closeRequested);
    // No route exists for this path, so the load ends in notFound.
    const qint64 n = send(addOf(QStringLiteral("/falta.m3u")));

    ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("failed"); }));
    EXPECT_TRUE(phases->contains(QStringLiteral("applying")));
    EXPECT_EQ(dialog->message(), loadErrorMessage(PlaylistLoadFailure::notFound));
    // A list that fails to load is told through the message; it is not an error of the pairing
    // target. The phone still gets its result.
    EXPECT_EQ(dialog->target()->lastError(), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return phone->result(n).has_value(); }));
    // The predicate never holds, so this just runs the event loop for two full close delays, long
    // enough for a wrongly started pause to end and be seen.
    spinUntil([] { return false; }, closeDelay * 2);
    EXPECT_EQ(closing.size(), 0);
    EXPECT_EQ(dialog->phaseName(), QStringLiteral("failed"));
    EXPECT_EQ(controller->sources().size(), 1);
}

TEST_F(TvListsDialogStateTest, ASecondChangeSetWithinTheDelayKeepsItOpen)
{
    // Longer than the default so that the second rename is applied well before the first pause
    // runs out.
    closeDelay = 800ms;
    open();
    QSignalSpy closing(dialog.get(), &TvListsDialogState::closeRequested);
    send(renameTo("Uno", "0000000c"));
    ASSERT_TRUE(spinUntil([&] { return !dialog->message().isEmpty(); }));
    const int firstGeneration = dialog->generation();
    send(renameTo("Dos", "0000000d"));
    ASSERT_TRUE(spinUntil([&] { return dialog->message() == currentL10n().tvListsUpdated(QStringLiteral("Dos")); }));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    EXPECT_GT(dialog->generation(), firstGeneration);

    ASSERT_TRUE(spinUntil([&] { return closing.size() > 0; }));
    // Only the second change set's pause closes it.
    EXPECT_GE(sinceSecond.elapsed(), closeDelay.count() - 100);
    // Time for a leftover pause from the first change set to fire; a second close request would
    // show up in the count.
    spinUntil([] { return false; }, 200ms);
    EXPECT_EQ(closing.size(), 1);
}

TEST_F(TvListsDialogStateTest, BackDuringASlowLoadCancelsTheLoadInsteadOfClosing)
{
    open();
    send(addOf(QStringLiteral("/lenta.m3u")));
    ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("applying") && dialog->slow(); }));
    ASSERT_NE(dialog->progress(), nullptr);
    EXPECT_TRUE(dialog->progress()->active());

    // allowBack() acts as well as answers: during the load it cancels and returns false, so the
    // dialog stays. Once the phase is "failed" there is nothing to cancel, and the same call
    // returns true.
    EXPECT_FALSE(dialog->allowBack());
    ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("failed"); }));
    EXPECT_EQ(dialog->message(), loadErrorMessage(PlaylistLoadFailure::cancelled));
    EXPECT_FALSE(dialog->slow());
    EXPECT_TRUE(dialog->allowBack());
    EXPECT_EQ(controller->sources().size(), 1);
}

TEST_F(TvListsDialogStateTest, NewCodeClosesTheOldPairingAndOpensAnother)
{
    open(false);
    const QString oldId = phone->keys().id;
    const QString oldLink = dialog->pairingUrl();
    dialog->newCode();
    // Both conditions are needed: the phase was already "waiting" for the old link, so the phase
    // alone could hold before the new pairing exists.
    ASSERT_TRUE(spinUntil([&] {
        return dialog->phaseName() == QLatin1String("waiting") && dialog->pairingUrl() != oldLink;
    }));
    ASSERT_TRUE(spinUntil([&] { return !relay.hasPairing(oldId); }));
    EXPECT_EQ(relay.requestCount("close"), 1);
    EXPECT_EQ(relay.requestCount("open"), 2);
    EXPECT_EQ(pairingsOpened, 2) << "each code is a new session";
    TestTvListsPhone next(relay, dialog->pairingUrl());
    EXPECT_TRUE(relay.hasPairing(next.keys().id));
}

TEST_F(TvListsDialogStateTest, AnEndedPairingExpiresAndAsksForTheNewCodeButton)
{
    open(false);
    QSignalSpy focus(dialog.get(), &TvListsDialogState::newCodeFocusRequested);
    // Ends the pairing on the relay's side, without the dialog asking for it; the dialog has to
    // find out from the relay.
    relay.drop(phone->keys().id);
    ASSERT_TRUE(spinUntil([&] { return dialog->phaseName() == QLatin1String("expired"); }));
    EXPECT_TRUE(dialog->dead());
    EXPECT_EQ(focus.size(), 1);
}

TEST_F(TvListsDialogStateTest, WithoutARelayItIsUnavailableWithoutARequest)
{
    overrideTvListsServiceAddress(QUrl());
    dialog = std::make_unique<TvListsDialogState>();
    dialog->setController(controller.get());
    dialog->setPairings(&pairings);
    // Connected before begin(), because the phase and the focus request are both checked right
    // after it returns, with no event loop in between.
    QSignalSpy focus(dialog.get(), &TvListsDialogState::newCodeFocusRequested);
    dialog->begin();
    EXPECT_EQ(dialog->phaseName(), QStringLiteral("unavailable"));
    EXPECT_EQ(focus.size(), 1);
    EXPECT_EQ(relay.requestCount("open"), 0);
}

TEST_F(TvListsDialogStateTest, ClosingTheDialogClosesThePairing)
{
    open(false);
    const QString id = phone->keys().id;
    dialog.reset();
    ASSERT_TRUE(spinUntil([&] { return !relay.hasPairing(id); }));
    EXPECT_EQ(relay.requestCount("close"), 1);
}

TEST(TvListsServiceTest, OfferedOnlyInTvModeWithARelay)
{
    struct Row {
        bool television;
        QUrl address;
        bool available;
    };
    const Row rows[] = {
        {false, QUrl(QStringLiteral("https://relay.test")), false},
        {true, QUrl(QStringLiteral("https://relay.test")), true},
        {true, QUrl(), false},
        {true, QUrl(QStringLiteral("http://relay.test")), false},
        {true, QUrl(QStringLiteral("http://127.0.0.1:8080")), true},
    };
    for (const Row& row : rows) {
        TelevisionScope::instance()->setActive(row.television);
        overrideTvListsServiceAddress(row.address);
        EXPECT_EQ(tvListsAvailable(), row.available) << row.address.toString().toStdString();
    }
    // The base keeps scheme, host and port; path and query are dropped.
    overrideTvListsServiceAddress(QUrl(QStringLiteral("https://relay.test:8443/v1/ignored?x")));
    EXPECT_EQ(tvListsBase(), QUrl(QStringLiteral("https://relay.test:8443")));
    TelevisionScope::instance()->setActive(false);
    overrideTvListsServiceAddress(std::nullopt);
    EXPECT_EQ(runTask(detectAccountPlatform()), QStringLiteral("linux"));
}
