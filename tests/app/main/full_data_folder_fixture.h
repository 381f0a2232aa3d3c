#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

#include "main_window_fixture.h"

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

// The program on a full data folder, with the clicks a person makes there.
class FullDataFolderTest : public MainWindowTest {
protected:
    // From the first start's settings: parental control on, with the PIN typed twice and submitted.
    void turnPinOn(const QString& pin)
    {
        click(QStringLiteral("welcome-settings"));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
        click(QStringLiteral("settings-nav-parental"));
        click(QStringLiteral("parental-enable"));
        ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
        find<QObject>(QStringLiteral("pin-form-field-0"))->setProperty("text", pin);
        find<QObject>(QStringLiteral("pin-form-field-1"))->setProperty("text", pin);
        click(QStringLiteral("pin-form-submit"));
    }
    bool shows(const QString& name, const QString& text)
    {
        return spinUntil([&] {
            const QQuickItem* item = find(name);
            return item && item->isVisible() && item->property("text").toString() == text;
        });
    }
};
