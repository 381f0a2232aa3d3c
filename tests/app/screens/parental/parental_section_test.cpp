// The parental section's logic: the protected categories of the loaded playlist and the PIN
// form's three flows with their checks.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/parental/parental_categories.h"
#include "app/screens/parental/pin_form_state.h"
#include "core/models/playlist.h"
#include "core/util/async_result.h"
#include "tests/support/run_task.h"

namespace {

ChannelCategory parentalSectionCategory(std::optional<QString> name)
{
    return ChannelCategory{std::move(name), {}};
}

// Writes that finish on a later turn of the event loop, as a file store's do.
class ParentalSlowStore final : public KeyValueStore {
public:
    std::optional<QString> getString(const QString& key) const override { return values.value(key); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // The value is in place before the wait, so a read made meanwhile already sees it; only
        // the completion comes late. This keeps a submit running long enough for a second one to
        // meet it.
        values.insert(key, value);
        auto later = nextTurn();
        co_await std::move(later);
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        auto later = nextTurn();
        co_await std::move(later);
    }

private:
    static QCoro::Task<void> nextTurn()
    {
        auto turn = AsyncResult<bool>::make();
        // A zero timer fires once control is back in the event loop, so the waiting coroutine
        // really suspends. The lambda keeps its own copy of the handle for that later turn.
        QTimer::singleShot(0, [turn] { turn->complete(true); });
        auto waiting = turn->wait();
        co_await waiting;
    }

    QHash<QString, QString> values;
};

// GoogleTest builds a new fixture for each test, so each starts with no PIN and no counted
// failures.
struct ParentalFormFixture : ::testing::Test {
    ParentalController parental{std::make_shared<ParentalSlowStore>()};
    const AppLocalizations& l10n = currentL10n();

    // Gives the message to show, or nothing when the flow succeeded. The values follow the order
    // of the form's fields: new and repeated PIN to enable; current, new and repeated to change;
    // current alone to disable.
    std::optional<QString> run(PinFormFlow flow, QStringList values)
    {
        return runTask(runPinFormFlow(flow, parental, l10n, std::move(values)));
    }
};

} // namespace

TEST(ParentalProtectedCategories, AdultNamesOnceInCodeUnitOrder)
{
    EXPECT_TRUE(parentalProtectedCategories(nullptr).isEmpty());

    auto catalog = std::make_shared<Catalog>();
    // XXX is also a movie category and must come out once. Both Adult Swim names are left out
    // whatever their case, as are News and the category without a name.
    catalog->liveCategories = {
        parentalSectionCategory("XXX"),        parentalSectionCategory("News"),
        parentalSectionCategory("adult swim"), parentalSectionCategory("Adult Swim Classics"),
        parentalSectionCategory(std::nullopt), parentalSectionCategory("+18 Live")};
    catalog->movieCategories = {parentalSectionCategory("XXX"), parentalSectionCategory("Adultos")};
    catalog->seriesCategories = {SeriesCategory{QStringLiteral("adult"), {}}};
    // The expected order follows the first characters' codes: + is 43, A is 65, X is 88 and a is
    // 97.
    const Playlist playlist({}, 0, {}, {}, {}, catalog);
    // "+" sorts before letters, upper case before lower case.
    EXPECT_EQ(parentalProtectedCategories(&playlist), (QStringList{"+18 Live", "Adultos", "XXX", "adult"}));

    auto plain = std::make_shared<Catalog>();
    plain->liveCategories = {parentalSectionCategory("News"), parentalSectionCategory("Adult Swim")};
    EXPECT_TRUE(parentalProtectedCategories(
                    &*std::make_shared<Playlist>(QList<ChannelPtr>{}, 0, QStringList{},
                                                 QMap<QString, QString>{}, QStringList{}, plain))
                    .isEmpty());
}

TEST_F(ParentalFormFixture, EnableChecksTheRepetitionBeforeTheFormat)
{
    // The pair 12 and 13 breaks both rules and gets the mismatch message, which shows which check
    // comes first. Equal values then fail on length, at two digits and at nine.
    const struct {
        QStringList values;
        std::optional<QString> message;
    } cases[] = {
        {{"1234", "1243"}, l10n.settingsPinMismatch()},
        {{"12", "13"}, l10n.settingsPinMismatch()},
        {{"12", "12"}, l10n.settingsPinInvalidFormat()},
        {{"123456789", "123456789"}, l10n.settingsPinInvalidFormat()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(PinFormFlow::enable, c.values), c.message) << c.values.join(',').toStdString();
    EXPECT_FALSE(parental.enabled());

    EXPECT_EQ(run(PinFormFlow::enable, {"1234", "1234"}), std::nullopt);
    EXPECT_TRUE(parental.enabled());
    // Enabling also locks at once; no separate call is needed.
    EXPECT_TRUE(parental.locked());
}

TEST_F(ParentalFormFixture, ChangeAndDisableLeaveTheCurrentPinToTheController)
{
    runTask(parental.enable("1234"));
    // The new values are compared first: the current PIN is not looked at, nothing counted.
    EXPECT_EQ(run(PinFormFlow::change, {"0000", "5678", "5679"}), l10n.settingsPinNewMismatch());
    // The two new values agree here, so the format check is reached, still before the wrong
    // current PIN is tried.
    EXPECT_EQ(run(PinFormFlow::change, {"0000", "56", "56"}), l10n.settingsPinNewInvalidFormat());
    EXPECT_EQ(parental.throttle().failures, 0);
    // A wrong current PIN (of any shape) is the controller's refusal and counts.
    EXPECT_EQ(run(PinFormFlow::change, {"12", "5678", "5678"}),
              pinFailureMessage(l10n, PinCheck{false, 4, std::chrono::milliseconds(0)}));
    // The number falls from 4 to 3 across two different flows, so a wrong PIN in either counts
    // against the same limit.
    EXPECT_EQ(run(PinFormFlow::disable, {"0000"}),
              pinFailureMessage(l10n, PinCheck{false, 3, std::chrono::milliseconds(0)}));
    EXPECT_EQ(run(PinFormFlow::change, {"1234", "5678", "5678"}), std::nullopt);
    // Only the new PIN can succeed here, which proves that the change above was stored.
    EXPECT_EQ(run(PinFormFlow::disable, {"5678"}), std::nullopt);
    EXPECT_FALSE(parental.enabled());
}

TEST_F(ParentalFormFixture, TheFormNeedsEveryFieldAndRunsOneSubmitAtATime)
{
    PinFormState form;
    form.setParental(&parental);
    form.setFlow("enable");
    EXPECT_EQ(form.fieldLabels(), (QStringList{l10n.settingsPinNew(), l10n.settingsPinRepeat()}));
    EXPECT_EQ(form.title(), l10n.settingsPinCreateTitle());
    QSignalSpy succeeded(&form, &PinFormState::succeeded);

    // A field with nothing but spaces counts as empty. The form must not stay busy after the
    // refusal, or the next submit would be ignored.
    runTask(form.submit({"1234", "   "}));
    EXPECT_EQ(form.error(), l10n.settingsPinFillAll());
    EXPECT_FALSE(form.busy());

    // Trimmed values; the second submit while the first runs does nothing.
    auto first = form.submit({" 1234 ", "1234"});
    // The first submit is still waiting for the slow store. This one is awaited first and must end
    // by itself, without a success signal of its own.
    auto second = form.submit({"9999", "9999"});
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_TRUE(parental.enabled());
    // Unlocking with 1234 shows that the trimmed value of the first submit was kept, not the 9999
    // of the second.
    EXPECT_TRUE(runTask(parental.unlock("1234")).ok);

    PinFormState disabling;
    disabling.setParental(&parental);
    disabling.setFlow("disable");
    EXPECT_EQ(disabling.fieldLabels().size(), 1);
    runTask(disabling.submit({"0000"}));
    // This second form shares the controller with the first, and its one wrong PIN leaves 4 tries.
    EXPECT_EQ(disabling.error(), pinFailureMessage(l10n, PinCheck{false, 4, std::chrono::milliseconds(0)}));
    EXPECT_FALSE(disabling.busy());
}
