// The program started with its data folder on a full disk (a small tmpfs filled to the brim):
// it opens, keeps its settings in memory, says once which folder it cannot write, and a PIN
// that could not be saved is not shown as set.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include "app/app/parental_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/stores/save_tracking_store.h"
#include "app/widgets/short_message.h"
#include "main_window_fixture.h"

namespace {

// A tmpfs of a few pages mounted over a folder and filled up; unmounted when it goes.
class FullDataTmpfs {
public:
    explicit FullDataTmpfs(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (!mounted_) return;
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
    }
    ~FullDataTmpfs()
    {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

class FullDataFolderTest : public MainWindowTest {
protected:
    void click(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            item = find(name);
            return item && item->isVisible() && item->isEnabled();
        })) << name.toStdString();
        QMetaObject::invokeMethod(item, "clicked");
    }
    bool opened(const QString& name)
    {
        return spinUntil([&] {
            const QObject* dialog = find<QObject>(name);
            return dialog != nullptr && dialog->property("opened").toBool();
        });
    }
    bool shows(const QString& name, const QString& text)
    {
        return spinUntil([&] {
            const QQuickItem* item = find(name);
            return item && item->isVisible() && item->property("text").toString() == text;
        });
    }
};

} // namespace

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
    click(QStringLiteral("settings-button"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    click(QStringLiteral("settings-nav-parental"));
    click(QStringLiteral("parental-enable"));
    ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
    find<QObject>(QStringLiteral("pin-form-field-0"))->setProperty("text", QStringLiteral("2580"));
    find<QObject>(QStringLiteral("pin-form-field-1"))->setProperty("text", QStringLiteral("2580"));
    click(QStringLiteral("pin-form-submit"));
    EXPECT_TRUE(shows(QStringLiteral("pin-form-error"), currentL10n().settingsPinNotSaved()));
    EXPECT_FALSE(services().parental->enabled());
    EXPECT_TRUE(shows(QStringLiteral("parental-status"), QStringLiteral("Off")));

    // Said once only, however many writes fail.
    const QString text = console.text();
    EXPECT_EQ(text.count(QStringLiteral("No se puede escribir en la carpeta de datos")), 1) << text.toStdString();
}
