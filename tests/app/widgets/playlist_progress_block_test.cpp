// The playlist load's progress bar: its fill covers the fraction done from the start edge, the
// left in a left-to-right language and the right in a right-to-left one.
#include <QGuiApplication>
#include <QQmlContext>
#include <gtest/gtest.h>

#include "app/app/throttled_progress.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "tests/support/qml_window.h"

namespace {

// Back to English, left to right, whatever the case ended with.
struct ProgressBlockLocaleReset {
    ~ProgressBlockLocaleReset()
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        forgetRememberedAppLocale();
    }
};

} // namespace

TEST(PlaylistProgressBlock, TheFillCoversTheFractionFromTheStartEdge)
{
    const struct {
        const char* name;
        bool mirrored;
        double fraction;
        qreal x;
        qreal width;
    } cases[] = {
        {"English", false, 0.25, 0, 100},
        {"Arabic", true, 0.25, 300, 100},
        {"Arabic, nearly done", true, 0.9, 40, 360},
        {"Arabic, nothing yet", true, 0, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThrottledProgress progress;
        progress.setValue(PlaylistLoadProgress{PlaylistLoadStage::downloading, 10, 1000, 4000, c.fraction});
        const ProgressBlockLocaleReset reset;
        std::unique_ptr<AppL10nContext> l10n;
        // Mirrored as a screen mirrors its content.
        QmlWindow view("Window { width: 440; height: 200\n"
                       "Item { anchors.fill: parent\n"
                       "LayoutMirroring.enabled: L10n.texts.rightToLeft\n"
                       "LayoutMirroring.childrenInherit: true\n"
                       "PlaylistProgressBlock { x: 20; width: 400; progress: testProgress } } }",
                       [&](QQmlEngine& engine) {
                           l10n = std::make_unique<AppL10nContext>(engine);
                           l10n->setFixedLocale(AppLocale::fromTag(c.mirrored ? u"ar" : u"en"));
                           engine.rootContext()->setContextProperty("testProgress", &progress);
                       });
        ASSERT_NE(view.window(), nullptr);
        view.settle();
        const QQuickItem* fill = view.item(QStringLiteral("list-progress-fill"));
        ASSERT_NE(fill, nullptr);
        EXPECT_DOUBLE_EQ(fill->x(), c.x);
        EXPECT_DOUBLE_EQ(fill->width(), c.width);
    }
}
