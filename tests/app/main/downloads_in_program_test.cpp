#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/downloads/download_controller.h"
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
