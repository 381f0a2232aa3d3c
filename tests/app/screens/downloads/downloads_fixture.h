/*
 * Sets up download tests in which nothing moves until the test says so. A controller is built over
 * held transfers, a held converter engine, a store and a recording launcher, inside a temporary
 * folder. A test starts a download, takes hold of its transfer, sets an outcome or reports
 * progress on it, then spins until the record shows the expected status. The second fixture
 * repeats that cycle to leave one list of records in many different states, and the order of its
 * steps decides the order of the list.
 */
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "app/downloads/download_controller.h"
#include "app/platform/reveal_in_folder.h"
#include "core/downloads/download_record.h"
#include "core/models/channel.h"
#include "tests/support/counting_store.h"
#include "tests/support/held_downloads.h"
#include "tests/support/run_task.h"

// Remembers what would have been shown in the file manager.
class DownloadsScreenLauncher final : public RevealLauncher {
public:
    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        // Joined with single spaces, so program "open" with arguments "-R" and "/a" is kept as
        // "open -R /a".
        runs.append(program + u' ' + arguments.join(u' '));
        co_return true;
    }
    QCoro::Task<bool> showItem(QString fileUri) override
    {
        shown.append(fileUri);
        co_return true;
    }
    QStringList runs;
    QStringList shown;
};

inline ChannelPtr downloadsScreenEntry(const QString& name, const QString& url)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// A real download controller over held transfers and conversions, in a folder of its own.
class DownloadsScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        DownloadControllerOptions options;
        options.transfer = held.transfer();
        options.converter = held.converter();
        // Only the address is handed over: the fixture keeps the launcher, which must outlive the
        // controller.
        options.revealLauncher = &launcher;
        controller = std::make_unique<DownloadController>(dir.filePath(QStringLiteral("Downloads")), engine,
                                                          store, std::move(options));
    }
    void TearDown() override { controller.reset(); }

    ChannelPtr movie(const QString& name, int id) const
    {
        // The id ends up in the path, so id 7 gives "movie/u/p/7.mkv". Use different ids within a
        // test, because transfers are looked up by URL.
        return downloadsScreenEntry(name, QStringLiteral("http://127.0.0.1:9/movie/u/p/%1.mkv").arg(id));
    }
    std::shared_ptr<const DownloadRecord> recordOf(const ChannelPtr& item) const
    {
        return controller->recordOf(source, *item);
    }
    // Spins until the record exists and has exactly this status. A missing record counts as not
    // there yet, and one that has already moved on to another status does not match.
    bool reaches(const ChannelPtr& item, DownloadStatus status) const
    {
        return spinUntil([&] {
            const auto record = recordOf(item);
            return record && record->status == status;
        });
    }
    // Starts a download and waits until its transfer runs.
    std::shared_ptr<HeldDownloads::Transfer> running(const ChannelPtr& item,
                                                     DownloadFormat format = DownloadFormat::original)
    {
        // Records of the same millisecond would share their place in the newest-first order.
        QTest::qWait(3);
        // EXPECT, not ASSERT, because GoogleTest's fatal assertions need a function that returns
        // void.
        EXPECT_FALSE(controller->request(source, item, format).block);
        std::shared_ptr<HeldDownloads::Transfer> transfer;
        // The lambda assigns as it tests, so the transfer that ends the wait is the one returned;
        // if none turns up, the result is null.
        EXPECT_TRUE(spinUntil([&] { return (transfer = held.of(item->url())) != nullptr; }));
        return transfer;
    }

    const QString source = QStringLiteral("src");
    QTemporaryDir dir;
    HeldDownloads held;
    std::shared_ptr<HeldDownloadsEngine> engine = std::make_shared<HeldDownloadsEngine>();
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    DownloadsScreenLauncher launcher;
    // Declared last and so destroyed first, before the launcher and the other members it was built
    // from.
    std::unique_ptr<DownloadController> controller;
};

// One download of every status, from oldest to newest: done, done with a failed conversion,
// converting, failed, interrupted (no total), downloading, downloading, queued.
class DownloadsEveryStatusFixture : public DownloadsScreenFixture {
protected:
    void SetUp() override
    {
        DownloadsScreenFixture::SetUp();
        const QStringList names{
            QStringLiteral("Done"),
            QStringLiteral("A very long film title that has to wrap onto a second line in a narrow window, "
                           "the Director's Cut"),
            QStringLiteral("Converting"),
            QStringLiteral("Failed"),
            QStringLiteral("Interrupted"),
            QStringLiteral("Downloading"),
            QStringLiteral("Also downloading"),
            QStringLiteral("Queued")};
        // Ids run from 100 to 107, giving each entry its own URL.
        for (int i = 0; i < names.size(); ++i)
            entries.append(movie(names.at(i), 100 + i));

        running(entries[0])->finishWith = 4'200'000;
        ASSERT_TRUE(reaches(entries[0], DownloadStatus::done));
        running(entries[1], DownloadFormat::mp4Compatible)->finishWith = 1'500'000'000;
        ASSERT_TRUE(spinUntil([&] { return held.conversion() != nullptr; }));
        // The transfer itself succeeded, so a failed conversion still ends in done, not in failed.
        held.conversion()->outcome = ConvertOutcome{ConversionState::failed, {}};
        ASSERT_TRUE(reaches(entries[1], DownloadStatus::done));
        running(entries[2], DownloadFormat::mp4Compatible)->finishWith = 700'000'000;
        ASSERT_TRUE(spinUntil([&] { return held.conversion() != nullptr; }));
        // No outcome is set for this conversion, which keeps the entry converting at 42%.
        held.conversion()->onProgress(0.42);
        running(entries[3])->failWith = DownloadError(DownloadFailure::http, 404);
        ASSERT_TRUE(reaches(entries[3], DownloadStatus::failed));
        running(entries[4]);
        // Paused before any progress was reported, which is why this record has no total.
        controller->pause(*recordOf(entries[4]));
        ASSERT_TRUE(reaches(entries[4], DownloadStatus::interrupted));
        running(entries[5])->onProgress(350'000'000, 1'000'000'000);
        running(entries[6]);
        // Not started through running(), which would wait for a transfer: with two downloads under
        // way, this entry is expected to stay queued.
        QTest::qWait(3);
        EXPECT_FALSE(controller->request(source, entries[7], DownloadFormat::original).block);
        ASSERT_TRUE(reaches(entries[7], DownloadStatus::queued));
        // Progress may reach the record later than the call that reports it, so setup ends only
        // once the record shows the 350 MB.
        ASSERT_TRUE(spinUntil([&] { return recordOf(entries[5])->bytesDone == 350'000'000; }));
    }
    QString idOf(int index) const { return recordOf(entries[index])->id; }

    QList<ChannelPtr> entries;
};
