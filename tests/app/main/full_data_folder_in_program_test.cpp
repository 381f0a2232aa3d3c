// The program started with its data folder on a full disk (a small tmpfs filled to the brim):
// it opens, keeps its settings in memory, says once which folder it cannot write, and a PIN
// that could not be saved is not shown as set.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/stores/save_tracking_store.h"
#include "app/widgets/short_message.h"
#include "full_data_folder_fixture.h"

TEST_F(FullDataFolderTest, AFullDiskAtTheFirstStartStopsNothingAndAPinIsNotShownAsSet)
{
    FullDataTmpfs full(path(QStringLiteral("data")));
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";

    StderrCapture console;
    ASSERT_TRUE(start());
    // The organizer's first default holds in memory; the window says where it cannot write.
    EXPECT_EQ(services().store->getString(QStringLiteral("organizer_enabled")), QStringLiteral("on"));
    EXPECT_TRUE(services().store->writeFailed());
    const QString said = currentL10n().dataFolderNotWritable(services().dataDirectory);
    EXPECT_TRUE(shows(QStringLiteral("short-message-text"), said));

    // Turning the PIN on: the form says it could not be saved, and parental control stays off.
    turnPinOn(QStringLiteral("2580"));
    EXPECT_TRUE(shows(QStringLiteral("pin-form-error"), currentL10n().settingsPinNotSaved()));
    EXPECT_FALSE(services().parental->enabled());
    EXPECT_TRUE(shows(QStringLiteral("parental-status"), QStringLiteral("Off")));

    // Said once only, however many writes fail.
    const QString text = console.text();
    EXPECT_EQ(text.count(QStringLiteral("No se puede escribir en la carpeta de datos")), 1) << text.toStdString();
}
