/*
 * Runs the download manager through its whole life: queueing, two parallel transfers, pausing,
 * resuming, deleting, converting, restoring after a restart and announcing changes. The fixture
 * hands it fake services, so no network or real converter is involved, while the files are real
 * ones in a temporary folder. Each started transfer or conversion is appended to a list, and the
 * test ends it by setting fields that a waiting coroutine polls. Those coroutines advance when the
 * event loop runs, so a test sets a field, spins until the record or list changes, and then checks
 * records and files.
 */
#include <gtest/gtest.h>

#include "core/downloads/download_manager.h"
#include "core/models/library_keys.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// One transfer the test ends by hand: it writes its body to the part when finished.
struct FakeJob {
    QString url;
    QString part;
    std::optional<qint64> knownTotal;
    // Size of the part when the transfer began. Tests read it to tell a resumed download from one
    // that starts afresh.
    qint64 startLength = 0;
    DownloadProgress progress;
    std::shared_ptr<DownloadAbort> abort;
    // finish is set by the test and closed by the abort callback; either one ends the wait. ended
    // is set by the coroutine itself once it has left the wait.
    bool finish = false;
    bool closed = false;
    bool ended = false;
    QByteArray body;
    std::optional<QString> contentType;
    std::optional<DownloadError> error;

    // This just sets fields. The bytes reach the disk when the coroutine next wakes, so callers
    // must spin before looking at the result.
    void finishWith(QByteArray bytes, std::optional<QString> type = std::nullopt)
    {
        body = std::move(bytes);
        contentType = std::move(type);
        finish = true;
    }
    // The error is thrown before the part is opened, so whatever the part already held stays
    // untouched.
    void fail(DownloadFailure failure, std::optional<int> status = std::nullopt)
    {
        error = DownloadError(failure, status);
        finish = true;
    }
};

// The job is taken by value so that the coroutine keeps it alive while suspended, even after a
// test clears its list of jobs.
QCoro::Task<HttpDownloadResult> fakeTransfer(std::shared_ptr<FakeJob> job)
{
    job->abort->setClient([job] { job->closed = true; });
    QFile existing(job->part);
    // Read before the first suspension, so the value is there as soon as the job can be seen from
    // a test that spins.
    job->startLength = existing.exists() ? existing.size() : 0;
    while (!job->finish && !job->closed)
        co_await QCoro::sleepFor(2ms);
    // The callback holds the job and the job holds the abort, so replacing it with an empty one
    // breaks that circle.
    job->abort->setClient({});
    job->ended = true;
    // An abort is checked before the test's own error, so a job that was both stopped and failed
    // ends as stopped.
    if (job->abort->aborted()) throw *job->abort->aborted();
    if (job->error) throw *job->error;
    QDir().mkpath(QFileInfo(job->part).absolutePath());
    QFile file(job->part);
    // Appending keeps the bytes of an earlier attempt, and the size reported below is that of the
    // whole part, not just of this body.
    file.open(QIODevice::Append);
    file.write(job->body);
    file.close();
    job->progress(file.size(), file.size());
    co_return HttpDownloadResult{file.size(), job->contentType};
}

// One conversion the test ends by hand.
struct FakeConversion {
    QString input;
    QString output;
    std::shared_ptr<ConvertAbort> abort;
    std::function<void(double)> progress;
    // While this is empty the conversion keeps running.
    std::optional<ConvertOutcome> outcome;
    // Set to false to imitate a converter that reports success without leaving a file.
    bool writesOutput = true;
};

class DownloadManagerTest : public TempDirTest {
protected:
    void SetUp() override { folder = path("Videos"); }

    // The services read the fixture's fields at the moment they are called, so a test can change
    // the folder or the clock under a living manager. Managers made in one test share the stored
    // text and the job lists.
    std::unique_ptr<DownloadManager> makeManager()
    {
        DownloadManager::Services services;
        services.folder = [this] { return folder; };
        services.load = [this] { return stored; };
        services.save = [this](QString text) {
            stored = text;
            ++saves;
        };
        // Jobs are appended in the order they start, which is what the indexes in the tests rely
        // on. A resumed download gets a new entry; its old job stays where it was.
        services.transfer = [this](QString url, QMap<QString, QString>, QString part,
                                   DownloadProgress progress, std::shared_ptr<DownloadAbort> abort,
                                   std::optional<qint64> knownTotal) {
            auto job = std::make_shared<FakeJob>();
            job->url = url;
            job->part = part;
            job->progress = std::move(progress);
            job->abort = std::move(abort);
            job->knownTotal = knownTotal;
            jobs.append(job);
            return fakeTransfer(job);
        };
        // The lambda is itself a coroutine. After its first suspension it uses just its parameters
        // and the local job, which live in the coroutine frame, and not the captured fixture.
        services.converter = [this](QString input, QString output, std::function<void(double)> progress,
                                    std::shared_ptr<ConvertAbort> abort) -> QCoro::Task<ConvertOutcome> {
            auto job = std::make_shared<FakeConversion>();
            job->input = input;
            job->output = output;
            job->abort = abort;
            job->progress = progress;
            conversions.append(job);
            // Reported before the wait, so a conversion that has begun shows a progress value and
            // one still waiting for its turn has none.
            progress(0.5);
            while (!job->outcome && !abort->cancelled())
                co_await QCoro::sleepFor(2ms);
            // Cancelling wins over an outcome set in the meantime, and no output is written.
            if (abort->cancelled()) co_return ConvertOutcome{ConversionState::cancelled, std::nullopt};
            if (job->writesOutput) {
                QFile out(output);
                out.open(QIODevice::WriteOnly);
                out.write("converted");
            }
            co_return *job->outcome;
        };
        services.monotonicMs = [this] { return nowMs; };
        return std::make_unique<DownloadManager>(std::move(services));
    }

    static ChannelPtr movie(const QString& name, const QString& id, const QString& extension = ".mp4")
    {
        ChannelFields fields;
        fields.name = name;
        fields.url = "http://host/movie/u/p/" + id + extension;
        return Channel::create(fields);
    }

    // The lookup channel is named "x" whatever the download is called, so the key must come from
    // the address and not from the title. The result is null once the record is removed. A record
    // held by a test shows later changes, which is why some tests fetch it once and spin on it.
    std::shared_ptr<const DownloadRecord> recordFor(DownloadManager& manager, const QString& id,
                                                    const QString& extension = ".mp4")
    {
        return manager.recordOf("src", contentKey(*movie("x", id, extension)));
    }

    bool fileAt(const QString& name) const { return QFile::exists(folder + "/" + name); }

    QString folder;
    std::optional<QString> stored;
    int saves = 0;
    qint64 nowMs = 1000;
    QList<std::shared_ptr<FakeJob>> jobs;
    QList<std::shared_ptr<FakeConversion>> conversions;
};

TEST_F(DownloadManagerTest, TwoSlotsAndTheThirdStartsWhenOneEnds)
{
    // The four ways in which a running download can give up its slot.
    enum class Ending { finished, failed, paused, deleted };
    for (const Ending ending : {Ending::finished, Ending::failed, Ending::paused, Ending::deleted}) {
        jobs.clear();
        stored.reset();
        auto manager = makeManager();
        // The ending's number is part of the title because all rounds use the same folder: "Film
        // 10" and "Film 11" cannot collide over files left by an earlier round.
        for (const char* id : {"1", "2", "3"})
            EXPECT_EQ(manager->enqueue("src",
                                       movie(QStringLiteral("Film ") + id + QString::number(int(ending)), id),
                                       DownloadFormat::original),
                      DownloadSupport{});
        // No spinning is needed: enqueue starts a transfer directly while a slot is free.
        ASSERT_EQ(jobs.size(), 2);
        EXPECT_EQ(recordFor(*manager, "3")->status, DownloadStatus::queued);
        // The queued record counts as active too: two downloading plus one waiting.
        EXPECT_EQ(manager->activeCount(), 3);
        switch (ending) {
        case Ending::finished:
            jobs[0]->finishWith("body");
            break;
        case Ending::failed:
            jobs[0]->fail(DownloadFailure::http, 404);
            break;
        case Ending::paused:
            manager->pause(recordFor(*manager, "1")->id);
            break;
        case Ending::deleted:
            manager->remove(recordFor(*manager, "1")->id);
            break;
        }
        ASSERT_TRUE(spinUntil([&] { return jobs.size() == 3; })) << int(ending);
        EXPECT_EQ(recordFor(*manager, "3")->status, DownloadStatus::downloading);
        if (ending == Ending::deleted) {
            EXPECT_FALSE(recordFor(*manager, "1"));
        }
        if (ending == Ending::paused) {
            EXPECT_EQ(recordFor(*manager, "1")->status, DownloadStatus::interrupted);
        }
        if (ending == Ending::failed) {
            EXPECT_EQ(recordFor(*manager, "1")->status, DownloadStatus::failed);
            EXPECT_EQ(recordFor(*manager, "1")->httpStatus, 404);
        }
    }
}

TEST_F(DownloadManagerTest, PauseResumeAndDelete)
{
    auto manager = makeManager();
    for (const char* id : {"1", "2", "3"})
        manager->enqueue("src", movie(QStringLiteral("Film ") + id, id), DownloadFormat::original);
    // The ids are kept because pause, resume and remove take an id, and the record may be gone by
    // the time it is needed.
    const QString first = recordFor(*manager, "1")->id;
    const QString third = recordFor(*manager, "3")->id;

    // A queued record pauses at once, without a request.
    manager->pause(third);
    EXPECT_EQ(recordFor(*manager, "3")->status, DownloadStatus::interrupted);
    EXPECT_EQ(jobs.size(), 2);

    // A downloading one stays downloading until its transfer has stopped.
    QFile part(jobs[0]->part);
    // The fake writes nothing until it finishes, so the test puts the partial bytes there itself.
    ASSERT_TRUE(QDir().mkpath(folder));
    part.open(QIODevice::WriteOnly);
    part.write("12345");
    part.close();
    manager->pause(first);
    // The abort has been requested, but the transfer notices it at its next wake-up, and no event
    // loop has run yet.
    EXPECT_EQ(recordFor(*manager, "1")->status, DownloadStatus::downloading);
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "1")->status == DownloadStatus::interrupted; }));
    EXPECT_TRUE(QFile::exists(jobs[0]->part));

    // The free slot is not taken by the paused third: paused records wait for the user.
    // Resumed, the first continues from its part.
    EXPECT_EQ(jobs.size(), 2);
    manager->resume(first);
    ASSERT_TRUE(spinUntil([&] { return jobs.size() == 3; }));
    // The five bytes of "12345" were kept through the pause.
    EXPECT_EQ(jobs[2]->startLength, 5);

    // Delete while downloading: gone from the list at once, the part when the transfer stops.
    manager->remove(first);
    EXPECT_FALSE(recordFor(*manager, "1"));
    // The transfer may still have the part open, so the file has to outlive the record until the
    // transfer ends.
    EXPECT_TRUE(QFile::exists(jobs[2]->part));
    ASSERT_TRUE(spinUntil([&] { return jobs[2]->ended; }));
    ASSERT_TRUE(spinUntil([&] { return !QFile::exists(jobs[2]->part); }));

    // Delete a done and a failed record: their files go.
    jobs[1]->finishWith("done body");
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "2")->status == DownloadStatus::done; }));
    const QString doneFile = recordFor(*manager, "2")->filePath();
    EXPECT_TRUE(QFile::exists(doneFile));
    ASSERT_EQ(manager->pathOf(*recordFor(*manager, "2")), doneFile);
    // No transfer is running for a done record, so its file is gone as soon as the call returns.
    manager->remove(recordFor(*manager, "2")->id);
    EXPECT_FALSE(QFile::exists(doneFile));

    manager->resume(third);
    ASSERT_TRUE(spinUntil([&] { return jobs.size() == 4; }));
    QFile thirdPart(jobs[3]->part);
    thirdPart.open(QIODevice::WriteOnly);
    thirdPart.write("xx");
    thirdPart.close();
    // The record fails with bytes still in its part; removing it must take that part along.
    jobs[3]->fail(DownloadFailure::noSpace);
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "3")->status == DownloadStatus::failed; }));
    manager->remove(third);
    EXPECT_FALSE(QFile::exists(jobs[3]->part));
    EXPECT_EQ(manager->records().size(), 0);
}

// A body whose end the server could not confirm is never done: it stays resumable from its part.
TEST_F(DownloadManagerTest, AnUnconfirmedEndIsInterruptedWithItsPartKept)
{
    auto manager = makeManager();
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile part(jobs[0]->part);
    part.open(QIODevice::WriteOnly);
    part.write("first half");
    part.close();
    // It takes the same path as any other error in the fake, yet the record must end as
    // interrupted and not as failed.
    jobs[0]->fail(DownloadFailure::unconfirmedEnd);
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "1")->status == DownloadStatus::interrupted; }));
    EXPECT_EQ(recordFor(*manager, "1")->failure, DownloadFailure::unconfirmedEnd);
    EXPECT_FALSE(QFile::exists(recordFor(*manager, "1")->filePath()));
    manager->resume(recordFor(*manager, "1")->id);
    ASSERT_TRUE(spinUntil([&] { return jobs.size() == 2; }));
    // "first half" is 10 bytes long, so the second attempt starts at 10.
    EXPECT_EQ(jobs[1]->startLength, 10);
    // And the failure reads back from the stored records.
    EXPECT_EQ(downloadFailureNamed(nameOf(DownloadFailure::unconfirmedEnd)), DownloadFailure::unconfirmedEnd);
}

TEST_F(DownloadManagerTest, RequestingAgain)
{
    auto manager = makeManager();
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::mp4Compatible);
    jobs[0]->fail(DownloadFailure::http, 500);
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "1")->status == DownloadStatus::failed; }));
    // A failed record resumes in its old format.
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    EXPECT_EQ(recordFor(*manager, "1")->format, DownloadFormat::mp4Compatible);
    ASSERT_TRUE(spinUntil([&] { return jobs.size() == 2; }));
    // A running one: nothing changes.
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(manager->records().size(), 1);

    // Blocked entries are answered and not added.
    ChannelFields live;
    live.name = "Live";
    live.url = "http://host/live/u/p/9.ts";
    // The answer names the reason, and the count below shows that no record was made.
    EXPECT_EQ(manager->enqueue("src", Channel::create(live), DownloadFormat::original).block,
              DownloadBlock::transportStream);
    EXPECT_EQ(manager->records().size(), 1);
}

TEST_F(DownloadManagerTest, NamesStayUniqueAndFollowTheAnswer)
{
    auto manager = makeManager();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening for writing creates an empty file, a leftover part with no record. It must reserve
    // "Film (3).mp4" just as a record would.
    QFile(folder + "/Film (3).mp4.part").open(QIODevice::WriteOnly);
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    manager->enqueue("src", movie("film", "2"), DownloadFormat::original);
    manager->enqueue("src", movie("Film", "3"), DownloadFormat::original);
    // A paused record keeps its name reserved, so the fourth film cannot take "Film (4).mp4".
    manager->pause(recordFor(*manager, "3")->id);
    manager->enqueue("src", movie("Film", "4"), DownloadFormat::original);
    // Names are compared without case, so "film" gets (2). The third film finds (2) taken by that
    // record and (3) by the leftover part, and gets (4); the fourth gets (5).
    EXPECT_EQ(recordFor(*manager, "1")->fileName, "Film.mp4");
    EXPECT_EQ(recordFor(*manager, "2")->fileName, "film (2).mp4");
    EXPECT_EQ(recordFor(*manager, "3")->fileName, "Film (4).mp4");
    EXPECT_EQ(recordFor(*manager, "4")->fileName, "Film (5).mp4");

    // No extension in the URL: the response's type names it.
    ChannelFields fields;
    fields.name = "Series Pilot";
    fields.url = "http://host/series/u/p/77";
    manager->remove(recordFor(*manager, "1")->id);
    manager->remove(recordFor(*manager, "2")->id);
    manager->enqueue("src", Channel::create(fields), DownloadFormat::original);
    // Film 4 was queued earlier and takes one of the two freed slots, so the series is the last
    // job to start.
    ASSERT_TRUE(spinUntil([&] { return jobs.size() >= 3 && jobs.last()->url == fields.url; }));
    jobs.last()->finishWith("matroska", "video/x-matroska");
    const auto series = manager->recordOf("src", "series:77");
    ASSERT_TRUE(spinUntil([&] { return series->status == DownloadStatus::done; }));
    EXPECT_EQ(series->fileName, "Series Pilot.mkv");
    EXPECT_TRUE(fileAt("Series Pilot.mkv"));
}

TEST_F(DownloadManagerTest, AFileTheUserPutThereSurvives)
{
    auto manager = makeManager();
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    // Written after enqueue has already settled on Film.mp4, so the name has to be checked again
    // when the finished part is moved into place.
    TempDirTest::writeFile("Videos/Film.mp4", "the user's own");
    jobs[0]->finishWith("download");
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "1")->status == DownloadStatus::done; }));
    EXPECT_EQ(recordFor(*manager, "1")->fileName, "Film (2).mp4");
    EXPECT_EQ(readFile("Videos/Film.mp4"), "the user's own");
    EXPECT_EQ(readFile("Videos/Film (2).mp4"), "download");
}

TEST_F(DownloadManagerTest, NotVideoDropsThePart)
{
    auto manager = makeManager();
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    TempDirTest::writeFile("Videos/Film.mp4.part", "old bytes");
    // Here the part is dropped, unlike after an unconfirmed end. Keeping it would make the next
    // attempt append video to bytes of something else.
    jobs[0]->fail(DownloadFailure::notVideo);
    ASSERT_TRUE(spinUntil([&] { return recordFor(*manager, "1")->status == DownloadStatus::failed; }));
    EXPECT_FALSE(fileAt("Film.mp4.part"));
    manager->resume(recordFor(*manager, "1")->id);
    ASSERT_TRUE(spinUntil([&] { return jobs.size() == 2; }));
    EXPECT_EQ(jobs[1]->startLength, 0);
}

TEST_F(DownloadManagerTest, ConversionsRunOneAtATimeInFinishOrder)
{
    auto manager = makeManager();
    manager->enqueue("src", movie("One", "1", ".mkv"), DownloadFormat::mp4Compatible);
    manager->enqueue("src", movie("Two", "2", ".mkv"), DownloadFormat::mp4Compatible);
    // The second film finishes first, so it is converted first although it was queued later.
    jobs[1]->finishWith("two");
    ASSERT_TRUE(spinUntil([&] { return conversions.size() == 1; }));
    jobs[0]->finishWith("one");
    const auto one = recordFor(*manager, "1", ".mkv");
    const auto two = recordFor(*manager, "2", ".mkv");
    ASSERT_TRUE(spinUntil([&] { return one->status == DownloadStatus::converting; }));
    // The first film already has the status converting but is still waiting its turn; the missing
    // progress value is what tells it apart from the running one.
    EXPECT_EQ(conversions.size(), 1);
    EXPECT_EQ(conversions[0]->input, two->filePath());
    EXPECT_EQ(one->conversionProgress, std::nullopt);

    // Skipping the waiting one does nothing; skipping the running one keeps its download.
    manager->skipConversion(one->id);
    manager->skipConversion(two->id);
    ASSERT_TRUE(spinUntil([&] { return conversions.size() == 2; }));
    EXPECT_EQ(two->status, DownloadStatus::done);
    EXPECT_EQ(two->conversion, ConversionState::cancelled);
    EXPECT_EQ(readFile("Videos/Two.mkv"), "two");
    EXPECT_FALSE(fileAt("Two.mkv.convirtiendo"));
    EXPECT_EQ(conversions[1]->input, one->filePath());

    // The test supplies the detail text and expects it back unchanged on the record.
    conversions[1]->outcome = ConvertOutcome{ConversionState::converted, "hecho"};
    ASSERT_TRUE(spinUntil([&] { return one->status == DownloadStatus::done; }));
    EXPECT_EQ(one->conversion, ConversionState::converted);
    EXPECT_EQ(one->conversionDetail, "hecho");
    EXPECT_EQ(one->fileName, "One.mp4");
    EXPECT_EQ(readFile("Videos/One.mp4"), "converted");
    EXPECT_FALSE(fileAt("One.mkv"));
    EXPECT_FALSE(fileAt("One.mp4.convirtiendo"));
    // The size follows the converted file: "converted" has 9 bytes, while the download "one" had
    // 3.
    EXPECT_EQ(one->bytesDone, 9);
}

TEST_F(DownloadManagerTest, ConversionOutcomesAndFiles)
{
    // The first four outcomes keep the download and the last two replace it. An .mkv becomes
    // Film.mp4, and a copied .mp4 keeps its name but takes the new bytes.
    const struct {
        ConversionState state;
        const char* extension;
        const char* finalName;
        const char* finalBytes;
    } cases[] = {
        {ConversionState::unneeded, ".mp4", "Film.mp4", "download"},
        {ConversionState::noEncoder, ".mkv", "Film.mkv", "download"},
        {ConversionState::failed, ".mkv", "Film.mkv", "download"},
        {ConversionState::engineMissing, ".mkv", "Film.mkv", "download"},
        {ConversionState::copied, ".mp4", "Film.mp4", "converted"},
        {ConversionState::audioConverted, ".mkv", "Film.mp4", "converted"},
    };
    int index = 0;
    for (const auto& row : cases) {
        // Every row gets its own folder, so the file listing below sees nothing from the rows
        // before.
        folder = path(QStringLiteral("Case%1").arg(index++));
        jobs.clear();
        conversions.clear();
        auto manager = makeManager();
        manager->enqueue("src", movie("Film", "1", row.extension), DownloadFormat::mp4Compatible);
        jobs[0]->finishWith("download");
        ASSERT_TRUE(spinUntil([&] { return conversions.size() == 1; }));
        conversions[0]->outcome = ConvertOutcome{row.state, std::nullopt};
        const auto record = recordFor(*manager, "1", row.extension);
        ASSERT_TRUE(spinUntil([&] { return record->status == DownloadStatus::done; }))
            << nameOf(row.state).toStdString();
        EXPECT_EQ(record->conversion, row.state);
        EXPECT_EQ(record->fileName, row.finalName);
        // The fake writes an output for every row, even for a failed or unneeded conversion, so a
        // single remaining file proves that the unused one was deleted.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{row.finalName})
            << nameOf(row.state).toStdString();
        QFile file(folder + "/" + row.finalName);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), row.finalBytes);
    }

    // A move that fails (the converter claimed an output it never wrote) keeps the download.
    folder = path("Lost");
    jobs.clear();
    conversions.clear();
    auto manager = makeManager();
    manager->enqueue("src", movie("Film", "1", ".mkv"), DownloadFormat::mp4Compatible);
    jobs[0]->finishWith("download");
    ASSERT_TRUE(spinUntil([&] { return conversions.size() == 1; }));
    // Both fields are set before the event loop runs again, so the coroutine sees them together.
    conversions[0]->writesOutput = false;
    conversions[0]->outcome = ConvertOutcome{ConversionState::converted, std::nullopt};
    const auto record = recordFor(*manager, "1", ".mkv");
    ASSERT_TRUE(spinUntil([&] { return record->status == DownloadStatus::done; }));
    // The reported success is turned into a failure with a detail, but the download itself still
    // counts as done.
    EXPECT_EQ(record->conversion, ConversionState::failed);
    EXPECT_TRUE(record->conversionDetail.has_value());
    EXPECT_EQ(record->fileName, "Film.mkv");
    EXPECT_EQ(readFile("Lost/Film.mkv"), "download");
}

TEST_F(DownloadManagerTest, RestoreAfterARestart)
{
    // The stored size of 999 matches none of the files, so a record that shows another number must
    // have been measured on disk.
    const auto storedEntry = [this](const QString& id, const char* status, const QString& fileName,
                                    const char* format = "original") {
        QJsonObject json{{"id", "src|" + id},
                         {"sourceId", "src"},
                         {"key", id},
                         {"name", fileName},
                         {"url", "http://h/" + fileName},
                         {"directory", folder},
                         {"fileName", fileName},
                         {"status", status},
                         {"bytesDone", 999},
                         {"format", format}};
        return json;
    };
    TempDirTest::writeFile("Videos/Down.mp4.part", "12345");
    TempDirTest::writeFile("Videos/Conv.mp4", "video");
    TempDirTest::writeFile("Videos/Conv.mp4.convirtiendo", "half");
    TempDirTest::writeFile("Videos/Moved.mp4", "moved!");
    TempDirTest::writeFile("Videos/MovedMp4.mkv", "moved");
    TempDirTest::writeFile("Videos/Fail.mp4.part", "123");
    // The entries cover each interrupted stage: a part on disk, a half-written conversion, nothing
    // at all, and a finished file whose record still says downloading. A value that is no object
    // and a repeated key are mixed in.
    QJsonArray list{storedEntry("a", "downloading", "Down.mp4"),
                    storedEntry("b", "converting", "Conv.mp4", "mp4Compatible"),
                    storedEntry("c", "queued", "Never.mp4"),
                    storedEntry("d", "downloading", "Moved.mp4"),
                    storedEntry("e", "downloading", "MovedMp4.mkv", "mp4Compatible"),
                    storedEntry("f", "failed", "Fail.mp4"),
                    QJsonValue("garbage"),
                    storedEntry("g", "done", "Done.mp4"),
                    storedEntry("a", "interrupted", "Down.mp4")};
    stored = QString::fromUtf8(QJsonDocument(list).toJson());
    auto manager = makeManager();
    // The spy is connected before restore so that a notice sent during it would be counted.
    QSignalSpy notices(manager.get(), &DownloadManager::changed);
    manager->restore();

    const auto status = [&](const char* key) { return manager->recordOf("src", key); };
    QStringList order;
    for (const QJsonValue& value : QJsonDocument::fromJson(manager->storedText().toUtf8()).array())
        order.append(value.toObject().value("key").toString());
    // The order of the stored list is kept, the stray string is skipped, and "a" appears once, at
    // its first place.
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    // The part decides the size, 5 bytes for "12345", and the download waits to be resumed instead
    // of restarting by itself.
    EXPECT_EQ(status("a")->status, DownloadStatus::interrupted);
    EXPECT_EQ(status("a")->bytesDone, 5);
    // The download was complete and just its conversion was cut short, so it counts as done with
    // the conversion cancelled and the half-written output deleted.
    EXPECT_EQ(status("b")->status, DownloadStatus::done);
    EXPECT_EQ(status("b")->conversion, ConversionState::cancelled);
    EXPECT_FALSE(fileAt("Conv.mp4.convirtiendo"));
    EXPECT_EQ(status("c")->status, DownloadStatus::interrupted);
    EXPECT_EQ(status("c")->bytesDone, 0);
    // The finished file exists under its final name, so the record becomes done with the real
    // size, 6 bytes for "moved!". For "e", which asked for a conversion, that conversion is marked
    // cancelled.
    EXPECT_EQ(status("d")->status, DownloadStatus::done);
    EXPECT_EQ(status("d")->bytesDone, 6);
    EXPECT_EQ(status("d")->conversion, ConversionState::notRequested);
    EXPECT_EQ(status("e")->status, DownloadStatus::done);
    EXPECT_EQ(status("e")->conversion, ConversionState::cancelled);
    EXPECT_EQ(status("f")->status, DownloadStatus::failed);
    EXPECT_EQ(status("f")->bytesDone, 3);
    // A done record is taken as stored: it keeps its status and 999 bytes although no Done.mp4
    // exists.
    EXPECT_EQ(status("g")->status, DownloadStatus::done);
    EXPECT_EQ(status("g")->bytesDone, 999);
    EXPECT_EQ(manager->activeCount(), 0);
    EXPECT_TRUE(jobs.isEmpty());
    // Restoring corrects records in memory without writing them back, starting a transfer or
    // sending a notice.
    EXPECT_EQ(saves, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.size(), 0);

    // Text that is not a list: empty, and the next change writes over it.
    stored = "{not json";
    auto fresh = makeManager();
    fresh->restore();
    EXPECT_TRUE(fresh->records().isEmpty());
    fresh->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    EXPECT_EQ(QJsonDocument::fromJson(stored->toUtf8()).array().size(), 1);
}

TEST_F(DownloadManagerTest, ProgressNoticesAreThinned)
{
    auto manager = makeManager();
    QSignalSpy notices(manager.get(), &DownloadManager::changed);
    manager->enqueue("src", movie("Film", "1"), DownloadFormat::original);
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 2; })); // added, downloading
    const auto record = recordFor(*manager, "1");
    // The clock is set by hand and does not move during the loop, so none of these ten calls may
    // cause a notice.
    for (int i = 1; i <= 10; ++i)
        jobs[0]->progress(i, 100); // within the same 250 ms
    nowMs += 249;
    jobs[0]->progress(11, 100);
    // Gives any notice still waiting in the event loop a chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.size(), 2);
    // The record itself is updated on every call; thinning holds back just the notices.
    EXPECT_EQ(record->bytesDone, 11);
    // This brings the clock to exactly 250 ms, which is enough for the next progress to be
    // announced.
    nowMs += 1;
    jobs[0]->progress(12, 100);
    jobs[0]->finishWith("x");
    ASSERT_TRUE(spinUntil([&] { return record->status == DownloadStatus::done; }));
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.size(), 4); // one progress, then the end (its last progress was too close)
}

} // namespace
