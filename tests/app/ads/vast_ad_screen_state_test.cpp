/*
 * Drives the state object behind an ad page by hand, with positions, durations, completion and
 * errors, and checks which addresses it pings and in what order. Each tracking address in the
 * sample ad is simply the name of its event, so the recorded list reads as a sequence of events.
 * The first three tests use the object alone. The last two hand it to the navigator of the
 * fixture's window and compare the skip button and badge texts after position reports; they
 * dismiss the page before deleting it, because the navigator was given a plain pointer.
 */
#include <QSignalSpy>

#include "ad_test_fixture.h"

using namespace std::chrono_literals;

namespace {

// The error address holds the macro twice to show that both occurrences are replaced, not just the
// first. Pass a zero duration for an ad whose length is not known yet, and no `skipAt` for one
// that cannot be skipped.
VastAd adScreenAd(std::chrono::milliseconds duration, std::optional<std::chrono::milliseconds> skipAt)
{
    VastAd ad;
    ad.mediaUrl = QStringLiteral("http://127.0.0.1:9/ad.mp4");
    ad.duration = duration;
    ad.skipAt = skipAt;
    ad.impressions = {"imp"};
    ad.errorUrls = {"err?c=[ERRORCODE]&again=[ERRORCODE]"};
    for (const char* event : {"start", "firstQuartile", "midpoint", "thirdQuartile", "complete", "skip"})
        ad.tracking[QLatin1String(event)] = {QLatin1String(event)};
    return ad;
}

} // namespace

// At 8 s of 10 s the ad is 80 % through, past 25, 50 and 75 % in one step, so three quartiles fall
// due together and must still come in order. The report at 8.5 s adds nothing.
TEST(VastAdScreenState, FiresQuartilesInOrderOnceEvenOnAJump)
{
    QStringList pinged;
    VastAdScreenState page(adScreenAd(10s, std::nullopt),
                           [&pinged](const QString& url) { pinged.append(url); });
    page.reportPosition(0ms);
    EXPECT_TRUE(pinged.isEmpty());
    page.reportPosition(8s);
    page.reportPosition(8500ms);
    EXPECT_EQ(pinged, QStringList({"imp", "start", "firstQuartile", "midpoint", "thirdQuartile"}));

    page.reportCompleted(false);
    EXPECT_FALSE(page.finished());
    page.reportCompleted(true);
    page.reportError(); // after the end: nothing more
    page.reportCompleted(true);
    EXPECT_EQ(pinged,
              QStringList({"imp", "start", "firstQuartile", "midpoint", "thirdQuartile", "complete"}));
    EXPECT_EQ(page.result(), true);
}

TEST(VastAdScreenState, ErrorsReportTheErrorUrlsOnceWithCode405)
{
    QStringList pinged;
    VastAdScreenState page(adScreenAd(10s, std::nullopt),
                           [&pinged](const QString& url) { pinged.append(url); });
    QSignalSpy done(&page, &VastAdScreenState::done);
    page.reportError();
    page.reportError();
    page.reportCompleted(true);
    EXPECT_EQ(pinged, QStringList({"err?c=405&again=405"}));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.constFirst().constFirst().toBool(), false);
}

// With 4 s reported, the last position of 3 s leaves 1 s. Reported again, 3 s is exactly 75 % of
// the new length, so reaching the limit is enough for the third quartile.
TEST(VastAdScreenState, DurationReportsReplaceTheDocumentsDuration)
{
    QStringList pinged;
    VastAdScreenState page(adScreenAd(0ms, std::nullopt),
                           [&pinged](const QString& url) { pinged.append(url); });
    page.reportPosition(3s); // no duration yet: no quartile
    EXPECT_EQ(pinged, QStringList({"imp", "start"}));
    EXPECT_EQ(page.secondsLeft(), 0);
    page.reportDuration(0ms);
    page.reportDuration(4s);
    EXPECT_EQ(page.secondsLeft(), 1);
    page.reportPosition(3s);
    EXPECT_EQ(pinged.last(), "thirdQuartile");
}

// The label is the whole seconds left until `skipAt`, plus one: 5000 ms give 6, 4500 ms give 5 and
// 500 ms give 1. It therefore does not show 0 while the button is still closed.
TEST_F(AdTestFixture, SkipButtonCountsDownThenSkipsWithSkipOnly)
{
    QStringList pinged;
    auto* page =
        new VastAdScreenState(adScreenAd(30s, 5s), [&pinged](const QString& url) { pinged.append(url); });
    QVariant pushed;
    QMetaObject::invokeMethod(window->find<QObject>("ad-navigator"), "presentAd",
                              Q_RETURN_ARG(QVariant, pushed),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(page)));
    ASSERT_TRUE(window->settle());
    QQuickItem* skip = window->item("ad-skip");
    ASSERT_TRUE(skip);
    const auto label = [skip] { return skip->property("text").toString(); };
    EXPECT_TRUE(skip->isVisible());
    EXPECT_EQ(label(), "Skip in 6 s");
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_EQ(window->item("ad-badge-text")->property("text").toString(), "Ad");

    page->reportPosition(500ms);
    EXPECT_EQ(label(), "Skip in 5 s");
    page->reportPosition(4500ms);
    EXPECT_EQ(label(), "Skip in 1 s");
    page->skip(); // not yet
    EXPECT_FALSE(page->finished());
    page->reportPosition(5s);
    EXPECT_EQ(label(), "Skip");
    EXPECT_TRUE(skip->isEnabled());
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(skip->hasActiveFocus());

    // Back does nothing.
    window->press(Qt::Key_Escape);
    window->press(Qt::Key_Back);
    EXPECT_FALSE(page->finished());

    // Emptied so that the list holds only what the click sends: a skip pings no "complete", though
    // its result is true as well.
    pinged.clear();
    window->click(skip);
    EXPECT_EQ(pinged, QStringList({"skip"}));
    EXPECT_EQ(page->result(), true);
    QMetaObject::invokeMethod(window->find<QObject>("ad-navigator"), "dismissAd");
    delete page;
}

// The badge rounds down, unlike the skip label: 13.5 s left show as 13 and 0.1 s as 0, and past
// the end it stays at 0 instead of going negative.
TEST_F(AdTestFixture, UnskippableAdCountsDownItsSecondsInTheBadge)
{
    auto* page = new VastAdScreenState(adScreenAd(15s, std::nullopt), {});
    QVariant pushed;
    QMetaObject::invokeMethod(window->find<QObject>("ad-navigator"), "presentAd",
                              Q_RETURN_ARG(QVariant, pushed),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(page)));
    ASSERT_TRUE(window->settle());
    QQuickItem* badge = window->item("ad-badge-text");
    ASSERT_TRUE(badge);
    const auto text = [badge] { return badge->property("text").toString(); };
    EXPECT_EQ(text(), QString::fromUtf8("Ad · 15 s"));
    page->reportPosition(1500ms);
    EXPECT_EQ(text(), QString::fromUtf8("Ad · 13 s"));
    page->reportPosition(14900ms);
    EXPECT_EQ(text(), QString::fromUtf8("Ad · 0 s"));
    page->reportPosition(16s); // past the announced length
    EXPECT_EQ(text(), QString::fromUtf8("Ad · 0 s"));
    EXPECT_FALSE(window->item("ad-skip")->isVisible());
    QMetaObject::invokeMethod(window->find<QObject>("ad-navigator"), "dismissAd");
    delete page;
}
