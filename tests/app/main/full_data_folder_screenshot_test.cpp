// Screenshots of the program on a full data folder, for a person to look at: the message at
// start that names the folder, and the PIN form that says the PIN could not be saved, wide and
// narrow. Skipped unless VEXILO_FULL_DISK_SHOTS names the output folder.
#include <QDir>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "full_data_folder_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* fullDiskShotsVariable = "VEXILO_FULL_DISK_SHOTS";
constexpr const char* fullDiskShotsChild = "VEXILO_FULL_DISK_SHOTS_CHILD";

class FullDiskScreenshots : public FullDataFolderTest {
protected:
    QString outFolder() const { return qEnvironmentVariable(fullDiskShotsVariable); }
};

} // namespace

TEST_F(FullDiskScreenshots, StartMessageAndUnsavedPin)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << fullDiskShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(fullDiskShotsChild)) {
        rerunTestUnderXvfb(fullDiskShotsChild, QStringLiteral("FullDiskScreenshots.StartMessageAndUnsavedPin"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));
    FullDataTmpfs full(path(QStringLiteral("data")));
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";

    ASSERT_TRUE(start());
    ASSERT_TRUE(shows(QStringLiteral("short-message-text"),
                      currentL10n().dataFolderNotWritable(services().dataDirectory)));
    saveWindowScreenshot(window(), outFolder(), QStringLiteral("full-disk-start"));

    turnPinOn(QStringLiteral("2580"));
    ASSERT_TRUE(shows(QStringLiteral("pin-form-error"), currentL10n().settingsPinNotSaved()));
    // A language change is a preference write, which a full disk refuses: English only.
    saveWindowScreenshotsWideAndNarrow(window(), outFolder(), QStringLiteral("full-disk-pin"));
}
