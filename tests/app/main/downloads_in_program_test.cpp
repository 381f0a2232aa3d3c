#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/downloads/download_controller.h"
#include "app/stores/save_tracking_store.h"
#include "core/models/channel.h"
#include "main_window_fixture.h"

// A download that was running when the program ended comes back interrupted, counting the bytes
// its partial file holds, and nothing resumes by itself.
TEST_F(MainWindowTest, AStoredDownloadComesBackInterruptedWithItsPartCounted)
{
    const QString folder = path(QStringLiteral("Películas"));
    writeFile(QStringLiteral("Películas/Film.mkv.part"), QByteArray(12345, 'v'));
    const QJsonObject record{{"id", "src|movie:7"},
                             {"sourceId", "src"},
                             {"key", "movie:7"},
                             {"name", "Film"},
                             {"url", "http://127.0.0.1:9/movie/u/p/7.mkv"},
                             {"directory", folder},
                             {"fileName", "Film.mkv"},
                             {"status", "downloading"},
                             {"bytesDone", 100},
                             {"bytesTotal", 99999},
                             {"addedAt", "2026-01-02T03:04:05.678"}};
    seed(QStringLiteral("downloads_v1"),
         QString::fromUtf8(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(start());
    DownloadController& downloads = *services().downloads;
    const auto records = downloads.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]->status, DownloadStatus::interrupted);
    EXPECT_EQ(records[0]->bytesDone, 12345);
    EXPECT_EQ(records[0]->bytesTotal, 99999);
    EXPECT_EQ(downloads.activeCount(), 0);
    EXPECT_EQ(readFile(QStringLiteral("Películas/Film.mkv.part")).size(), 12345);
}

// A download's link carries the panel's user name and password: its record is kept the way the
// sources are (sealed in the secrets file). Records an older version left in the clear move
// there on the first start, and after a download of a panel's film no file the program wrote
// holds the password.
TEST_F(MainWindowTest, DownloadRecordsKeepThePanelPasswordSealed)
{
    const QByteArray password = "Pw-s3cr3t-9";
    LoopbackHttpServer panel;
    panel.route("/movie/user/" + password + "/8.mp4",
                HttpResponse::text(QByteArray(200000, 'm')).withHeader("Content-Type", "video/mp4"));
    const QString folder = path(QStringLiteral("Películas"));
    const QJsonObject old{{"id", "src|movie:7"},
                          {"sourceId", "src"},
                          {"key", "movie:7"},
                          {"name", "Old"},
                          {"url", "http://127.0.0.1:9/movie/user/" + QString::fromLatin1(password) + "/7.mkv"},
                          {"directory", folder},
                          {"fileName", "Old.mkv"},
                          {"status", "interrupted"},
                          {"bytesDone", 0},
                          {"addedAt", "2026-01-02T03:04:05.678"}};
    {
        // Where an older version kept them: the plain preferences, in the clear.
        AppData data = runTask(AppData::open());
        runTask(data.store->setString(QStringLiteral("downloads_v1"),
                                      QString::fromUtf8(QJsonDocument(QJsonArray{old}).toJson(QJsonDocument::Compact))));
    }
    ASSERT_TRUE(start());
    DownloadController& downloads = *services().downloads;
    ASSERT_EQ(downloads.records().size(), 1);

    // Owner-only: every folder the test leaves must be.
    ASSERT_TRUE(tryMakePrivateFolder(folder));
    ASSERT_TRUE(runTask(downloads.setFolder(folder)));
    ChannelFields fields;
    fields.name = "Film";
    fields.url = panel.url("/movie/user/" + QString::fromLatin1(password) + "/8.mp4").toString();
    downloads.request(QStringLiteral("src"), Channel::create(fields), DownloadFormat::original);
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& record : downloads.records())
            if (record->item->name() == QStringLiteral("Film")) return record->status == DownloadStatus::done;
        return false;
    }, std::chrono::seconds(30)));
    ASSERT_TRUE(services().store->waitForSaves(std::chrono::seconds(10)));

    QStringList holding;
    QDirIterator files(path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile handle(file);
        if (handle.open(QIODevice::ReadOnly) && handle.readAll().contains(password)) holding.append(file);
    }
    EXPECT_TRUE(holding.isEmpty()) << holding.join(u' ').toStdString();
    // Both records read back on the next start.
    EXPECT_EQ(storedSetting(QStringLiteral("downloads_v1")).value_or(QString()).count(QStringLiteral("\"id\"")), 2);
}
