#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/device/lite_suggestion.h"
#include "app/device/slow_device_watch.h"
#include "app/l10n/app_l10n_context.h"
#include "app/stores/memory_store.h"
#include "tests/support/qml_window.h"

namespace {

QmlWindow liteWindow()
{
    return QmlWindow("AppWindow { width: 1280; height: 800 }",
                     [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
}

// Opens the offer and waits until it shows; the task then waits for the answer.
struct OpenOffer {
    explicit OpenOffer(const QmlWindow& view) : task(showLiteSuggestion(view.window()->contentItem()))
    {
        spinUntil([&] {
            QObject* d = view.find("lite-suggestion");
            return d && d->property("opened").toBool();
        });
        dialog = view.find("lite-suggestion");
        view.settle();
    }
    QCoro::Task<std::optional<bool>> task;
    QObject* dialog = nullptr;
};

} // namespace

TEST(LiteSuggestion, ShowsTheOfferWithTurnOnFocusedAndGivesEachAnswer)
{
    forgetRememberedAppLocale();
    setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
    const struct {
        const char* press; // a button's key, or "escape"
        std::optional<bool> answer;
    } cases[] = {{"lite-suggestion-yes", true}, {"lite-suggestion-no", false}, {"escape", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        auto store = std::make_shared<MemoryStore>();
        SlowDeviceWatch watch(store);
        watch.timer().start(60'000);
        SlowDeviceWatch::setCurrent(&watch);

        QmlWindow view = liteWindow();
        OpenOffer offer(view);
        ASSERT_NE(offer.dialog, nullptr);
        QQuickItem* yes = view.item("lite-suggestion-yes");
        QQuickItem* no = view.item("lite-suggestion-no");
        ASSERT_TRUE(yes && no);
        EXPECT_EQ(yes->property("text").toString(), "Turn on");
        EXPECT_EQ(no->property("text").toString(), "Not now");
        EXPECT_EQ(view.item("reader-dialog-title")->property("text").toString(), "Turn on lite mode?");
        EXPECT_EQ(view.item("reader-dialog-badge")->property("tone").toString(), "info");
        EXPECT_EQ(offer.dialog->property("card").value<QQuickItem*>()->width(), 460);
        EXPECT_EQ(view.focused(), yes);
        EXPECT_EQ(yes->property("kind").toString(), "filled");
        EXPECT_EQ(no->property("kind").toString(), "text");

        if (QByteArray(c.press) == "escape")
            view.press(Qt::Key_Escape);
        else
            view.click(view.item(c.press));
        EXPECT_EQ(runTask(std::move(offer.task)), c.answer);
        // The watch heard the answer: stopped, remembered, forgotten.
        EXPECT_FALSE(watch.timer().isActive());
        EXPECT_EQ(store->getString("lite_suggested"), "1");
        EXPECT_EQ(SlowDeviceWatch::current(), nullptr);
    }
    setPreferredLanguagesSource(nullptr);
    forgetRememberedAppLocale();
}
