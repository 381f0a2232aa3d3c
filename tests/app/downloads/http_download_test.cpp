/*
 * Tests downloadToPart, which fetches a URL into a part file and can resume one, against loopback
 * servers that answer, cut, stall or refuse as each case asks. Most cases put a part in place, set
 * up a route and call the fixture's download, which waits for the task and turns its result or
 * exception into a TransferOutcome. They then compare the bytes on disk, the progress reports and
 * the requests the server saw. The fixture's part file and abort token are shared by all downloads
 * of a test, so cases reset them between runs.
 */
#include <gtest/gtest.h>

#include "app/downloads/http_download.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/raw_tcp_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Bytes run from seed to seed + 22. The i / 251 term shifts the 23-byte cycle as it goes: byte 251
// is 'a' + (1757 + 1) % 23 = 'k', where the plain cycle would give 'j'. Data joined at a wrong
// offset is thus unlikely to match.
QByteArray bodyOf(qint64 size, char seed = 'a')
{
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = char(seed + (i * 7 + i / 251) % 23);
    return body;
}

// After a run, one of result, failure and abortedKeepRecord is set. The HTTP status comes only
// with a failure, and only when the error carries one. The progress pairs are bytes done and the
// total, which is empty while unknown.
struct TransferOutcome {
    std::optional<HttpDownloadResult> result;
    std::optional<DownloadFailure> failure;
    std::optional<int> httpStatus;
    std::optional<bool> abortedKeepRecord;
    QList<QPair<qint64, std::optional<qint64>>> progress;
};

class HttpDownloadTest : public TempDirTest {
protected:
    QString part() const { return path(QStringLiteral("Film.mkv.part")); }

    // Limits an answering loopback server never reaches, even on a busy machine.
    static HttpDownloadOptions quick()
    {
        HttpDownloadOptions options;
        options.connectLimit = 10s;
        options.idleLimit = 10s;
        return options;
    }

    // For the cases whose point is a limit running out: short, yet far above a loopback gap.
    static HttpDownloadOptions expiring()
    {
        HttpDownloadOptions options;
        options.connectLimit = 2s;
        options.idleLimit = 2s;
        return options;
    }

    // Runs one transfer to its end on the fixture's part file and current abort token. Exceptions
    // other than the two caught here go on to the test.
    TransferOutcome download(const QUrl& url, std::optional<qint64> knownTotal = std::nullopt,
                     HttpDownloadOptions options = quick(), QMap<QString, QString> headers = {},
                     std::function<void(qint64)> onBytes = {})
    {
        TransferOutcome run;
        // Holds a reference to run, which is valid because the task is awaited before this method
        // returns. The hook is called after the pair is stored, so it may end the transfer without
        // losing that entry.
        auto onProgress = [&run, onBytes](qint64 done, std::optional<qint64> total) {
            run.progress.append({done, total});
            if (onBytes) onBytes(done);
        };
        auto task =
            downloadToPart(url.toString(), headers, part(), onProgress, abort, knownTotal, true, options);
        try {
            // The 60 seconds bound the whole transfer, apart from the connect and idle limits in
            // the options.
            run.result = runTask(std::move(task), 60s);
        } catch (const DownloadError& error) {
            run.failure = error.failure();
            run.httpStatus = error.httpStatus();
        } catch (const DownloadAborted& aborted) {
            run.abortedKeepRecord = aborted.keepRecord();
        }
        return run;
    }

    QByteArray partBytes() const { return readFile(QStringLiteral("Film.mkv.part")); }

    LoopbackHttpServer server;
    // Once aborted, a token stays aborted, so a test that aborts has to put a new one here before
    // its next download.
    std::shared_ptr<DownloadAbort> abort = std::make_shared<DownloadAbort>();
    const QByteArray body = bodyOf(300000);
};

TEST_F(HttpDownloadTest, ResumesWithARangeAndAppendsA206)
{
    server.route("/film", [this](const HttpRequest&) {
        HttpResponse response = HttpResponse::text(body);
        response.honourRange = true;
        response.chunkSize = 65536;
        return response.withHeader("Content-Type", "video/x-matroska");
    });
    // The part holds the true first 1000 bytes, so the server's answer only has to be appended.
    writeFile("Film.mkv.part", body.left(1000));
    const TransferOutcome resumed = download(server.url("/film"));
    ASSERT_TRUE(resumed.result);
    // The result counts the whole file of 300000 bytes, not just the 299000 that came over the
    // network.
    EXPECT_EQ(resumed.result->bytes, body.size());
    EXPECT_EQ(resumed.result->contentType, "video/x-matroska");
    EXPECT_EQ(partBytes(), body);
    // The first report already includes the bytes on disk, and its total is that of the whole
    // file.
    EXPECT_EQ(resumed.progress.first(), qMakePair(qint64(1000), std::optional<qint64>(body.size())));
    EXPECT_EQ(resumed.progress.last().first, body.size());
    const HttpRequest request = server.requests().last();
    EXPECT_EQ(request.header("range"), "bytes=1000-");
    // With a compressed body, byte offsets in the answer would not be offsets in the file, and a
    // resume could not be joined to the part.
    EXPECT_EQ(request.header("accept-encoding"), "identity");

    // No part, or an empty one: no range.
    for (const bool empty : {false, true}) {
        QFile::remove(part());
        if (empty) writeFile("Film.mkv.part", {});
        const TransferOutcome fresh = download(server.url("/film"));
        ASSERT_TRUE(fresh.result);
        EXPECT_EQ(partBytes(), body);
        // An absent header reads as an empty array.
        EXPECT_EQ(server.requests().last().header("range"), QByteArray());
    }
}

TEST_F(HttpDownloadTest, AnswersThatAreNotTheRestStartOver)
{
    // Every row resumes a 1000-byte part of an older copy; the result must be the whole body.
    const struct {
        const char* why;
        std::function<HttpResponse(const HttpRequest&)> handler;
        std::optional<qint64> knownTotal;
        // One request is enough when the answer already holds the whole body. Two are needed when
        // the answer is of no use and the file has to be asked for again without a range.
        int requests;
    } cases[] = {
        {"a 200 ignores the range", [this](const HttpRequest&) { return HttpResponse::text(body); }, {}, 1},
        {"a 206 from byte 0",
         [this](const HttpRequest&) {
             // The range covers bytes 0 to 299999 of 300000, so the answer is complete and can
             // replace the part directly.
             return HttpResponse::text(body, 206).withHeader(
                 "Content-Range",
                 "bytes 0-" + QByteArray::number(body.size() - 1) + "/" + QByteArray::number(body.size()));
         },
         {},
         1},
        {"a 206 from another byte",
         [this](const HttpRequest& request) {
             if (request.header("range").isEmpty()) return HttpResponse::text(body);
             // Starts at byte 500 although 1000 was asked for. Appended as it is, the file would
             // hold 300500 bytes with 500 of them twice.
             return HttpResponse::text(body.mid(500), 206)
                 .withHeader("Content-Range", "bytes 500-" + QByteArray::number(body.size() - 1) + "/" +
                                                  QByteArray::number(body.size()));
         },
         {},
         2},
        {"a 206 without Content-Range",
         [this](const HttpRequest& request) {
             if (request.header("range").isEmpty()) return HttpResponse::text(body);
             // These are in fact the right bytes, but nothing in the answer says where they start,
             // so they may not be appended.
             return HttpResponse::text(body.mid(1000), 206);
         },
         {},
         2},
        {"the file changed on the server",
         [this](const HttpRequest&) {
             // The server's range answer gives a total of 300000 while the caller knew 400000, so
             // the part belongs to another copy and is given up.
             HttpResponse response = HttpResponse::text(body);
             response.honourRange = true;
             return response;
         },
         qint64(400000), 2},
    };
    for (const auto& row : cases) {
        // A path for each row keeps the request counts apart.
        const QByteArray path = "/case" + QByteArray::number(qHash(QByteArray(row.why)));
        server.route(path, row.handler);
        // The old copy uses upper-case letters and the new body lower-case ones, so a single byte
        // kept from the part would break the comparison.
        writeFile("Film.mkv.part", bodyOf(1000, 'A'));
        const TransferOutcome run = download(server.url(QString::fromLatin1(path)), row.knownTotal);
        ASSERT_TRUE(run.result) << row.why;
        EXPECT_EQ(partBytes(), body) << row.why;
        // A report that began at 1000 would mean that the discarded bytes were still counted.
        EXPECT_EQ(run.progress.first().first, 0) << row.why;
        EXPECT_EQ(server.requestCount(path), row.requests) << row.why;
    }
}

TEST_F(HttpDownloadTest, RangeNotSatisfiable)
{
    // The part is already whole.
    server.route("/whole", [this](const HttpRequest&) {
        // The range asked for starts at byte 300000, one past the last, so the server answers 416.
        // Its length equals the part's, and the download counts as finished without receiving a
        // byte.
        HttpResponse response = HttpResponse::text(body);
        response.honourRange = true;
        return response;
    });
    writeFile("Film.mkv.part", body);
    const TransferOutcome whole = download(server.url("/whole"));
    ASSERT_TRUE(whole.result);
    EXPECT_EQ(whole.result->bytes, body.size());
    EXPECT_EQ(whole.progress, (QList<QPair<qint64, std::optional<qint64>>>{{body.size(), body.size()}}));

    // Another length: one fresh start, then the status.
    server.route("/never", [](const HttpRequest&) {
        // Refuses every request, with or without a range. The length of 999999 does not fit the
        // part's 10 bytes, so the part is dropped and a second request goes out without a range;
        // its 416 is then the final failure.
        return HttpResponse::text({}, 416).withHeader("Content-Range", "bytes */999999");
    });
    writeFile("Film.mkv.part", body.left(10));
    const TransferOutcome never = download(server.url("/never"));
    EXPECT_EQ(never.failure, DownloadFailure::http);
    EXPECT_EQ(never.httpStatus, 416);
    EXPECT_EQ(server.requestCount("/never"), 2);
    // Dropping the part for the fresh start is final, even though the second request failed as
    // well.
    EXPECT_FALSE(exists("Film.mkv.part"));
}

TEST_F(HttpDownloadTest, RefusedAnswersLeaveThePartAsItWas)
{
    // Covers error statuses, a redirect status and successful answers whose type is not a film.
    // The HTML row carries a charset parameter and the playlist row an upper-case suffix, and both
    // must still be recognised. Those two give no status, because the status was not the problem.
    const struct {
        HttpResponse response;
        DownloadFailure failure;
        std::optional<int> status;
    } cases[] = {
        {HttpResponse::text("missing", 404), DownloadFailure::http, 404},
        {HttpResponse::text("broken", 500), DownloadFailure::http, 500},
        {HttpResponse::text("moved", 301), DownloadFailure::http, 301},
        {HttpResponse::text("<html>").withHeader("Content-Type", "text/html; charset=UTF-8"),
         DownloadFailure::notVideo, std::nullopt},
        {HttpResponse::text("#EXTM3U").withHeader("Content-Type", "application/vnd.apple.mpegURL"),
         DownloadFailure::notVideo, std::nullopt},
    };
    int index = 0;
    for (const auto& row : cases) {
        const QByteArray path = "/refused" + QByteArray::number(index++);
        server.route(path, row.response);
        // Written again for each row, so damage done by one answer cannot carry over to the next.
        writeFile("Film.mkv.part", body.left(777));
        const TransferOutcome run = download(server.url(QString::fromLatin1(path)));
        EXPECT_EQ(run.failure, row.failure) << path.constData();
        EXPECT_EQ(run.httpStatus, row.status) << path.constData();
        EXPECT_EQ(partBytes(), body.left(777)) << path.constData();
    }
}

TEST_F(HttpDownloadTest, TotalsFromTheHeaders)
{
    const QByteArray rest = body.mid(1000);
    const auto partial = [&](bool withTotal, bool chunked) {
        HttpResponse response = HttpResponse::text(rest, 206);
        response.chunkedEncoding = chunked;
        return response.withHeader("Content-Range", "bytes 1000-" + QByteArray::number(body.size() - 1) +
                                                        "/" +
                                                        (withTotal ? QByteArray::number(body.size()) : "*"));
    };
    HttpResponse chunkedWholeWithRanges = HttpResponse::text(body); // its end is confirmed by a 416
    chunkedWholeWithRanges.chunkedEncoding = true;
    chunkedWholeWithRanges.honourRange = true;
    // Four ways to the total: from Content-Length alone, from the Content-Range, from the 1000
    // bytes on disk plus a Content-Length of 299000, and not at all for a whole chunked body.
    const struct {
        HttpResponse response;
        bool resume;
        std::optional<qint64> total;
    } cases[] = {
        {HttpResponse::text(body), false, body.size()},
        {partial(true, true), true, body.size()},
        {partial(false, false), true, body.size()},
        {chunkedWholeWithRanges, false, std::nullopt},
    };
    int index = 0;
    for (const auto& row : cases) {
        const QByteArray path = "/total" + QByteArray::number(index++);
        server.route(path, row.response);
        QFile::remove(part());
        if (row.resume) writeFile("Film.mkv.part", body.left(1000));
        const TransferOutcome run = download(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(run.result) << path.constData();
        // The total has to be known in the first report, before the body has been read.
        EXPECT_EQ(run.progress.first().second, row.total) << path.constData();
        EXPECT_EQ(partBytes(), body) << path.constData();
    }
}

// A body without an announced length is done only when the server confirms where it ends.
TEST_F(HttpDownloadTest, EndsOfUnannouncedLengthsAreConfirmed)
{
    const qint64 cut = 120000;
    // None of these answers announces a length: the body is either chunked or ends when the
    // connection closes. A closeAt of -1 sends everything.
    const auto answer = [&](bool chunked, bool ranges, qint64 closeAt) {
        HttpResponse response = HttpResponse::text(body);
        response.chunkedEncoding = chunked;
        response.closeDelimited = !chunked;
        response.honourRange = ranges;
        response.chunkSize = 30000;
        response.closeAfterBytes = closeAt;
        return response;
    };
    const QByteArray rest = body.mid(1000);
    HttpResponse resumedWithoutTotal = HttpResponse::text(rest, 206);
    resumedWithoutTotal.chunkedEncoding = true;
    resumedWithoutTotal.withHeader("Content-Range", "bytes 1000-" + QByteArray::number(body.size() - 1) + "/*");
    // With ranges the client can ask what follows the last byte: more data means the body was cut,
    // a 416 that it was whole. Without ranges it cannot know, so even a complete body ends as
    // unconfirmedEnd. The bytes are kept in every row.
    const struct {
        const char* why;
        HttpResponse response;
        bool resume;
        std::optional<DownloadFailure> failure;
        // How many leading bytes of the body must be in the part file afterwards.
        qint64 kept;
    } cases[] = {
        {"whole, closed, ranges", answer(false, true, -1), false, std::nullopt, body.size()},
        {"cut, closed, ranges", answer(false, true, cut), false, DownloadFailure::network, cut},
        {"cut, closed, no ranges", answer(false, false, cut), false, DownloadFailure::unconfirmedEnd, cut},
        {"whole, closed, no ranges", answer(false, false, -1), false, DownloadFailure::unconfirmedEnd,
         body.size()},
        {"whole, chunked, no ranges", answer(true, false, -1), false, DownloadFailure::unconfirmedEnd,
         body.size()},
        {"resumed without a total", resumedWithoutTotal, true, DownloadFailure::unconfirmedEnd, body.size()},
    };
    for (const auto& row : cases) {
        const QByteArray path = "/end" + QByteArray::number(qHash(QByteArray(row.why)));
        server.route(path, row.response);
        QFile::remove(part());
        if (row.resume) writeFile("Film.mkv.part", body.left(1000));
        const TransferOutcome run = download(server.url(QString::fromLatin1(path)));
        EXPECT_EQ(run.failure, row.failure) << row.why;
        EXPECT_EQ(run.result.has_value(), !row.failure) << row.why;
        EXPECT_EQ(partBytes(), body.left(row.kept)) << row.why;
    }
}

TEST_F(HttpDownloadTest, CutsKeepTheBytesAndGiveNetwork)
{
    const qint64 cut = 120000;
    // The member pointer picks the kind of cut, so a reset, an early close and a stall share the
    // same setup and the same offset.
    const auto cutAt = [&](qint64 HttpResponse::*field, bool lengthKnown) {
        HttpResponse response = HttpResponse::text(body);
        response.chunkSize = 30000;
        response.chunkedEncoding = !lengthKnown;
        // A chunked body cut between two chunks can look whole to the client; the server's
        // answer to a range after it tells.
        response.honourRange = !lengthKnown;
        response.*field = cut;
        return response;
    };
    const struct {
        const char* why;
        HttpResponse response;
        bool exact; // every byte sent before the cut arrives (a reset may drop the last ones)
    } cases[] = {
        {"reset", cutAt(&HttpResponse::resetAfterBytes, true), false},
        {"early close", cutAt(&HttpResponse::closeAfterBytes, true), true},
        {"early close of a chunked body", cutAt(&HttpResponse::closeAfterBytes, false), true},
        {"stall", cutAt(&HttpResponse::stallAfterBytes, true), true},
    };
    for (const auto& row : cases) {
        const QByteArray path = "/cut" + QByteArray::number(qHash(QByteArray(row.why)));
        server.route(path, row.response);
        QFile::remove(part());
        // The stall row ends only when the idle limit runs out, so the short limits keep it to
        // about two seconds.
        const TransferOutcome run = download(server.url(QString::fromLatin1(path)), std::nullopt, expiring());
        EXPECT_EQ(run.failure, DownloadFailure::network) << row.why;
        // A reset can throw away data the client has not read yet, so for that row the part need
        // only be some beginning of the body. The other rows must keep all 120000 bytes.
        const QByteArray kept = partBytes();
        if (row.exact)
            EXPECT_EQ(kept, body.left(cut)) << row.why;
        else
            EXPECT_EQ(kept, body.left(kept.size())) << row.why;
        // The last report matches the file even after a failure, so a caller may rely on it as the
        // place to resume from.
        EXPECT_EQ(run.progress.last().first, kept.size()) << row.why;
    }

    // Nothing answers the connection here, so it is the connect limit that ends the attempt, not
    // the idle limit.
    UnansweredPort unanswered;
    const TransferOutcome unreachable = download(unanswered.url("/film"), std::nullopt, expiring());
    EXPECT_EQ(unreachable.failure, DownloadFailure::network);
}

// A reset or a refused connection is an error at once; only silence waits for the stall limit.
TEST_F(HttpDownloadTest, AResetOrARefusalFailsWithoutWaitingForTheStallLimit)
{
    // Both limits are twice the 30 seconds allowed below, so a download that waited for either of
    // them could not pass.
    HttpDownloadOptions patient;
    patient.connectLimit = 60s;
    patient.idleLimit = 60s;
    // 12 MiB, so the reset after 3 MiB falls well inside the body.
    const QByteArray big = bodyOf(12 << 20);
    const auto resetAt = [&](qint64 at) {
        HttpResponse response = HttpResponse::text(big);
        response.sendWindow = 256 << 10;
        response.resetAfterBytes = at;
        return response;
    };
    server.route("/reset-mid", resetAt(3 << 20));
    server.route("/reset-first", resetAt(0));
    const struct {
        const char* why;
        QUrl url;
    } cases[] = {
        {"reset in the body", server.url("/reset-mid")},
        {"reset before the body", server.url("/reset-first")},
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/film").arg(closedLoopbackPort()))},
    };
    for (const auto& row : cases) {
        QFile::remove(part());
        QElapsedTimer clock;
        clock.start();
        const TransferOutcome run = download(row.url, std::nullopt, patient);
        EXPECT_EQ(run.failure, DownloadFailure::network) << row.why;
        // Far below the limit even on a busy machine: nothing waited for it.
        EXPECT_LT(clock.elapsed(), 30000) << row.why;
        // How much arrived before the reset is not fixed; whatever is there must be the beginning
        // of the body.
        EXPECT_EQ(partBytes(), big.left(partBytes().size())) << row.why;
    }
}

TEST_F(HttpDownloadTest, PauseAndDeleteInAStall)
{
    HttpResponse stalling = HttpResponse::text(body);
    stalling.stallAfterBytes = 50000;
    server.route("/stall", stalling);
    HttpDownloadOptions patient = quick();
    // Long enough that the abort ends the transfer and not the idle limit.
    patient.idleLimit = 60s;
    for (const bool keep : {true, false}) {
        abort = std::make_shared<DownloadAbort>();
        QFile::remove(part());
        const TransferOutcome run =
            download(server.url("/stall"), std::nullopt, patient, {}, [this, keep](qint64 done) {
                // The server stalls exactly at this count, so the abort reaches a transfer that is
                // waiting for data. The zero timer puts it off until the progress callback has
                // returned, and the lambda has its own hold on the token.
                if (done == 50000)
                    QTimer::singleShot(0, [token = abort, keep] {
                        token->abort(keep);
                        token->abort(!keep); // the first flag stays
                    });
            });
        EXPECT_EQ(run.abortedKeepRecord, keep);
        // The part is the same for both flags: the flag is only handed on, and the transfer itself
        // deletes nothing.
        EXPECT_EQ(partBytes(), body.left(50000));
    }
    // A token aborted before the start ends the next attempt at once, with its first flag.
    abort->abort(true);
    // The loop's last round aborted this token with false first, so the true given just now
    // changes nothing.
    EXPECT_EQ(download(server.url("/stall")).abortedKeepRecord, false);
}

TEST_F(HttpDownloadTest, ProgressReachesTheCallerAFewTimesASecond)
{
    // 120 writes 10 ms apart: about 1.2 s of small pieces, each of which is written on arrival.
    HttpResponse trickle = HttpResponse::text(body.left(120 * 2000));
    trickle.chunkSize = 2000;
    trickle.chunkDelayMs = 10;
    server.route("/trickle", trickle);
    QElapsedTimer clock;
    clock.start();
    const TransferOutcome run = download(server.url("/trickle"));
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_TRUE(run.result);
    // Ten a second at most, besides the first count and the last.
    EXPECT_LE(run.progress.size(), elapsedMs / 100 + 3) << elapsedMs;
    EXPECT_GE(run.progress.size(), 3);
    // The final count must be reported even when it follows closely on the report before it.
    EXPECT_EQ(run.progress.last().first, 120 * 2000);
    for (qsizetype i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i].first, run.progress[i - 1].first);
}

TEST_F(HttpDownloadTest, ABodyLargerThanTheWritebackBoundArrivesWhole)
{
    // Past the bytes a download may leave unflushed, and not a multiple of a page.
    const QByteArray big = bodyOf((qint64(80) << 20) + 4099, 'k');
    HttpResponse response = HttpResponse::text(big);
    response.sendWindow = qint64(1) << 20;
    response.honourRange = true;
    server.route("/big", response);
    // Resumed from an offset that is not a page's either.
    writeFile("Film.mkv.part", big.left(5000));
    const TransferOutcome run = download(server.url("/big"));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->bytes, big.size());
    // Compared as a plain condition, so a mismatch does not print two arrays of 80 MiB.
    EXPECT_TRUE(partBytes() == big);
}

TEST_F(HttpDownloadTest, FileFailures)
{
    server.route("/film", HttpResponse::text(body));

    const struct {
        int error;
        DownloadFailure failure;
    } writes[] = {{ENOSPC, DownloadFailure::noSpace},
                  {EDQUOT, DownloadFailure::noSpace},
                  {EIO, DownloadFailure::fileSystem}};
    for (const auto& row : writes) {
        QFile::remove(part());
        HttpDownloadOptions options = quick();
        // The room left on an imaginary disk. It is shared because the options, and the write
        // function in them, may be copied on the way.
        auto room = std::make_shared<std::atomic<qint64>>(1000);
        options.write = [room, error = row.error](int fd, const char* data, size_t size) -> ssize_t {
            // Once room is short, the call writes only what fits and returns that smaller count,
            // as write may do. The transfer has to offer the remainder again, and that next call
            // gets the error.
            const qint64 allowed = std::min<qint64>(qint64(size), room->load());
            if (allowed == 0) {
                errno = error;
                return -1;
            }
            *room -= allowed;
            return ::write(fd, data, size_t(allowed));
        };
        const TransferOutcome run = download(server.url("/film"), std::nullopt, options);
        EXPECT_EQ(run.failure, row.failure) << row.error;
        // The 1000 bytes that fitted stay on disk for a later resume.
        EXPECT_EQ(partBytes(), body.left(1000)) << row.error;
    }

    // A folder that cannot be made: a file stands where it should be.
    writeFile("blocked", "file");
    // Called directly because the fixture's download only uses its own part path. The parent
    // folder cannot be created, since "blocked" is a file.
    auto task = downloadToPart(server.url("/film").toString(), {}, path("blocked/sub/Film.part"), {}, abort);
    try {
        runTask(std::move(task));
        ADD_FAILURE() << "a download under a file";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.failure(), DownloadFailure::fileSystem);
    }

    // A link in the part's place is refused; what it points to stays untouched.
    const QString target = writeFile("precious", "keep me");
    QFile::remove(part());
    // If the link were followed, the download would append to the file it points to or overwrite
    // it.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(part()).constData()), 0);
    EXPECT_EQ(download(server.url("/film")).failure, DownloadFailure::fileSystem);
    EXPECT_EQ(readFile("precious"), "keep me");
}

TEST_F(HttpDownloadTest, EntryHeadersThatAreSafe)
{
    server.route("/film", HttpResponse::text(body));
    // The first three are ordinary headers and must arrive as given. Host, Range, Accept-Encoding
    // and the connection and length headers belong to the transfer itself. The others are
    // malformed: a line break in a value would start a new header on the wire, a name may not
    // contain a space and a value may not contain a NUL.
    const QMap<QString, QString> headers{{"User-Agent", "Box/2"},   {"Referer", "http://site/"},
                                         {"X-Token", "abc"},        {"Host", "evil.test"},
                                         {"Range", "bytes=5-"},     {"Accept-Encoding", "gzip"},
                                         {"Connection", "upgrade"}, {"Transfer-Encoding", "chunked"},
                                         {"Content-Length", "5"},   {"X-Split", "a\r\nX-Injected: 1"},
                                         {"Bad Name", "x"},         {"X-Nul", QString("a") + QChar(0)}};
    ASSERT_TRUE(download(server.url("/film"), std::nullopt, quick(), headers).result);
    const HttpRequest request = server.requests().last();
    EXPECT_EQ(request.header("user-agent"), "Box/2");
    EXPECT_EQ(request.header("referer"), "http://site/");
    EXPECT_EQ(request.header("x-token"), "abc");
    // The host comes from the URL, port included, and not from the entry.
    EXPECT_EQ(request.header("host"), "127.0.0.1:" + QByteArray::number(server.port()));
    // There is no part, so no range is due; taking over "bytes=5-" would have lost the first five
    // bytes of the film.
    EXPECT_EQ(request.header("range"), QByteArray());
    EXPECT_EQ(request.header("accept-encoding"), "identity");
    for (const char* absent : {"x-injected", "x-split", "bad name", "x-nul", "transfer-encoding"})
        EXPECT_EQ(request.header(absent), QByteArray()) << absent;

    // Without one of its own, the provider's user agent.
    ASSERT_TRUE(download(server.url("/film")).result);
    EXPECT_TRUE(server.requests().last().header("user-agent").startsWith("Vexilo/"));
}

} // namespace
