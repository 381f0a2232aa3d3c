/*
 * Checks how a download record is turned into JSON text, read back from it, and asked for its
 * progress and its busy state. The reading tests start from one stored object that is accepted and
 * change a field of it, so a refusal can be put down to that field. Damage to what the download
 * depends on makes fromJson give nothing, while damage to a detail with a harmless default is
 * replaced by that default. The tests share no state, because the helpers build a new object for
 * every call.
 */
#include <gtest/gtest.h>

#include "core/downloads/download_record.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Holds no optional member such as bytesTotal, failure, format or headers, so a test that adds one
// knows its value came from the test.
QJsonObject storedRecord()
{
    return QJsonDocument::fromJson(R"({
        "id": "src|movie:7", "sourceId": "src", "key": "movie:7", "name": "Film", "url": "http://h/movie/u/p/7.mkv",
        "directory": "/home/user/Videos", "fileName": "Film.mkv", "status": "downloading", "bytesDone": 10,
        "addedAt": "2026-03-04T05:06:07.089"})")
        .object();
}

// Takes the object by value, so the caller's copy is left as it was. An Undefined value stands for
// a missing key and removes it, whereas Null is stored as a real JSON null; the reader has to
// handle both.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

} // namespace

TEST(DownloadRecordTest, StoredFormRoundTrips)
{
    ChannelFields fields;
    fields.name = "Film \"quoted\"\n";
    fields.url = "http://h/movie/u/p/7.mkv";
    fields.logo = "http://h/logo.png";
    fields.group = "Movies";
    // This and the number are set only to show that they are not stored: after reading back, both
    // are expected to be empty.
    fields.tvgId = "dropped";
    fields.number = 12;
    fields.headers = {{"User-Agent", "Box/1"}, {"Referer", "http://h/"}};
    DownloadRecord record;
    record.id = DownloadRecord::idOf("src", "movie:7");
    record.sourceId = "src";
    record.key = "movie:7";
    record.item = Channel::create(fields);
    record.directory = "/home/user/Vídeos";
    record.fileName = "Film.mkv";
    record.status = DownloadStatus::failed;
    // Both byte counts are above the 32-bit range, so a narrower type anywhere on the way would
    // change them. They are also below 2^53, so a JSON number held as a double keeps them exact.
    record.bytesDone = 1234567890123;
    record.bytesTotal = 2234567890123;
    record.failure = DownloadFailure::http;
    record.httpStatus = 403;
    record.format = DownloadFormat::mp4Compatible;
    record.conversion = ConversionState::audioConverted;
    record.conversionDetail = "detalle";
    // A running value that is not part of the stored form, so it is expected to be empty after
    // reading back.
    record.conversionProgress = 0.5;
    // The 678 milliseconds make sure the stored time keeps three decimals; a format with whole
    // seconds would fail the comparison of addedAt.
    record.addedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    EXPECT_EQ(record.id, "src|movie:7");

    // Stored as text with its keys in order, read back from that text.
    const QString text = downloadRecordsText({&record});
    // The order is checked on the raw text because QJsonObject sorts its keys, so a parsed copy
    // could not show in which order they were written.
    EXPECT_TRUE(text.startsWith(R"([{"id":"src|movie:7","sourceId":"src","key":"movie:7","name":)"))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(R"("fileName":"Film.mkv","status":"failed","bytesDone":1234567890123,)"))
        << qPrintable(text);
    EXPECT_TRUE(text.endsWith(R"("conversionDetail":"detalle","addedAt":"2026-01-02T03:04:05.678"}])"))
        << qPrintable(text);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(text);
    const std::optional<DownloadRecord> back = DownloadRecord::fromJson(parsed.array().at(0));
    ASSERT_TRUE(back);
    // Comparing the JSON forms covers the stored fields at once but is blind to those left out of
    // the form, which is why the next checks look at the record itself.
    EXPECT_EQ(back->toJson(), record.toJson());
    EXPECT_EQ(back->conversionProgress, std::nullopt);
    EXPECT_EQ(back->addedAt, record.addedAt);
    EXPECT_EQ(back->item->name(), fields.name);
    EXPECT_EQ(back->item->headers(), fields.headers);
    EXPECT_EQ(back->item->tvgId(), std::nullopt);
    EXPECT_EQ(back->item->number(), std::nullopt);

    // Defaults are left out of the stored form.
    DownloadRecord plain = *back;
    plain.bytesTotal.reset();
    plain.failure.reset();
    plain.httpStatus.reset();
    plain.format = DownloadFormat::original;
    plain.conversion = ConversionState::notRequested;
    plain.conversionDetail.reset();
    ChannelFields bare;
    bare.name = "x";
    bare.url = "http://h/x.mp4";
    plain.item = Channel::create(bare);
    const QStringList keys = plain.toJson().keys();
    // These keys must be missing altogether, not present as null or empty, so the reader has to
    // supply the default for each of them.
    for (const char* absent : {"bytesTotal", "failure", "httpStatus", "format", "conversion",
                               "conversionDetail", "logo", "group", "headers"})
        EXPECT_FALSE(keys.contains(QLatin1String(absent))) << absent;
}

TEST(DownloadRecordTest, ReadingDropsWhatItCannotTrust)
{
    // The unchanged object must be accepted first; otherwise every row below would be refused for
    // a reason other than its own.
    ASSERT_TRUE(DownloadRecord::fromJson(storedRecord()));
    // Each row spoils one field and must cost the whole record. The value 1e300 is past a 64-bit
    // integer and 1e12 past a 32-bit one, so neither may be cut down to fit. A file name has to be
    // a single path component, which rules out empty, dot, dot dot, a slash and a NUL character,
    // and the folder has to be absolute.
    const struct {
        const char* why;
        QString key;
        QJsonValue value;
    } dropped[] = {
        {"status unknown", "status", "paused"},
        {"failure unknown", "failure", "timeout"},
        {"failure not text", "failure", 3},
        {"id missing", "id", QJsonValue::Undefined},
        {"name a number", "name", 5},
        {"logo a number", "logo", 5},
        {"bytesDone text", "bytesDone", "10"},
        {"bytesTotal too big", "bytesTotal", 1e300},
        {"httpStatus too big", "httpStatus", 1e12},
        {"file name empty", "fileName", ""},
        {"file name dot", "fileName", "."},
        {"file name dot dot", "fileName", ".."},
        {"file name a path", "fileName", "../../.bashrc"},
        {"file name with NUL", "fileName", QString("a") + QChar(0) + "b"},
        {"folder relative", "directory", "Videos"},
        {"folder empty", "directory", ""},
    };
    for (const auto& row : dropped)
        EXPECT_FALSE(DownloadRecord::fromJson(with(storedRecord(), row.key, row.value))) << row.why;
    EXPECT_FALSE(DownloadRecord::fromJson(QJsonArray{1}));
    EXPECT_FALSE(DownloadRecord::fromJson(QJsonValue("text")));

    // Lenient where a default is harmless.
    QJsonObject lenient = storedRecord();
    // Unlike an unknown status or failure, an unknown format or a conversion of the wrong type
    // falls back to its default.
    lenient.insert("format", "webm");
    lenient.insert("conversion", 7);
    // The fraction is cut off, not rounded: 12.9 is read as 12.
    lenient.insert("bytesDone", 12.9);
    // Null counts as no logo, while the number 5 in the table above refuses the record.
    lenient.insert("logo", QJsonValue::Null);
    lenient.insert("headers", QJsonObject{{"X-Num", 5}, {"X-Bool", true}, {"X-Text", "t"}});
    lenient.remove("addedAt");
    // Taken before the record is read, so the time given to a record without addedAt cannot be
    // earlier than this.
    const QDateTime before = DownloadRecord::wallClockNow();
    const auto record = DownloadRecord::fromJson(lenient);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->format, DownloadFormat::original);
    EXPECT_EQ(record->conversion, ConversionState::notRequested);
    EXPECT_EQ(record->bytesDone, 12);
    EXPECT_EQ(record->item->logo(), std::nullopt);
    EXPECT_EQ(record->item->headers(),
              (QMap<QString, QString>{{"X-Num", "5"}, {"X-Bool", "true"}, {"X-Text", "t"}}));
    EXPECT_GE(record->addedAt, before);
    EXPECT_EQ(DownloadRecord::fromJson(with(storedRecord(), "addedAt", "yesterday"))->addedAt.date(),
              QDate::currentDate());
    EXPECT_EQ(DownloadRecord::fromJson(with(storedRecord(), "bytesDone", QJsonValue::Undefined))->bytesDone,
              0);
    EXPECT_EQ(DownloadRecord::fromJson(with(storedRecord(), "headers", "x"))->item->headers().size(), 0);
}

TEST(DownloadRecordTest, ProgressAndBusy)
{
    DownloadRecord record;
    record.bytesDone = 50;
    // Progress needs a total above zero. With no total or a total of 0 there is no fraction to
    // give, and the division is avoided. With 200 it is 50 / 200 = 0.25, and 300 / 200 = 1.5 is
    // held at 1.0.
    EXPECT_EQ(record.progress(), std::nullopt);
    record.bytesTotal = 0;
    EXPECT_EQ(record.progress(), std::nullopt);
    record.bytesTotal = 200;
    EXPECT_EQ(record.progress(), 0.25);
    record.bytesDone = 300;
    EXPECT_EQ(record.progress(), 1.0);
    // The first element names std::pair so that the type of the list can be deduced; the others
    // follow it. An interrupted download is not busy, although it is not done either.
    for (const auto& [status, busy] : {std::pair{DownloadStatus::queued, true},
                                       {DownloadStatus::downloading, true},
                                       {DownloadStatus::converting, true},
                                       {DownloadStatus::interrupted, false},
                                       {DownloadStatus::failed, false},
                                       {DownloadStatus::done, false}}) {
        record.status = status;
        EXPECT_EQ(record.isBusy(), busy) << qPrintable(nameOf(status));
    }
}
