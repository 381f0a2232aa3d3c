// Screenshots of remote-control mode, for a person to look at: the program started with
// --television on a private X server, driven with remote keys only, with the focus ring on the
// form's submit, on a dialog button and on a shelf card, at 1920×1080, at 1280×720 and in
// Arabic. Skipped unless VEXILO_TV_SHOTS names the output folder.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/remote_walk.h"

namespace {

constexpr const char* tvShotsVariable = "VEXILO_TV_SHOTS";
constexpr const char* tvShotsChild = "VEXILO_TV_SHOTS_UNDER_XVFB";

class TvRemoteScreenshots : public MainWindowWithListTest {
protected:
    QString outFolder() const { return qEnvironmentVariable(tvShotsVariable); }

    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }

    void shootAll(const QString& prefix, QSize size, const QString& language)
    {
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        server.route("/lista.m3u", HttpResponse::text(channelList(40)));
        if (!language.isEmpty()) seed(QStringLiteral("app_language"), language);
        options.television = true;
        ASSERT_TRUE(start());
        window()->resize(size);
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));

        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("welcome-language")));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
            return dialog && dialog->property("opened").toBool();
        }));
        pressRemoteKey(window(), Qt::Key_Right);
        shoot(prefix + QStringLiteral("-dialog-button"));
        pressRemoteKey(window(), Qt::Key_Back);
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
            return !dialog || !dialog->property("visible").toBool();
        }));

        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("m3u-url")));
        typeWithKeys(window(), server.url(QStringLiteral("/lista.m3u")).toString());
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("add-source-submit")));
        shoot(prefix + QStringLiteral("-form-submit"));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
        // The next card along the row, which runs leftwards in Arabic.
        pressRemoteKey(window(), language == QStringLiteral("ar") ? Qt::Key_Left : Qt::Key_Right);
        shoot(prefix + QStringLiteral("-shelf-card"));
    }

    bool underXvfb(const char* test, QSize screen)
    {
        if (qEnvironmentVariableIsSet(tvShotsChild)) return true;
        rerunTestUnderXvfb(tvShotsChild, QStringLiteral("TvRemoteScreenshots.") + QLatin1String(test), true,
                           screen);
        return false;
    }
};

} // namespace

TEST_F(TvRemoteScreenshots, FullHd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("FullHd", {2000, 1200})) return;
    shootAll(QStringLiteral("tv-1920"), {1920, 1080}, {});
}

TEST_F(TvRemoteScreenshots, Hd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("Hd", {1600, 1000})) return;
    shootAll(QStringLiteral("tv-1280"), {1280, 720}, {});
}

TEST_F(TvRemoteScreenshots, Arabic)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("Arabic", {1600, 1000})) return;
    shootAll(QStringLiteral("tv-1280-ar"), {1280, 720}, QStringLiteral("ar"));
}
