// Fuzz target for stored download records and download file names (libFuzzer):
// scripts/fuzz.sh download_record. The first input byte picks what the rest is:
//   even: a stored record (JSON), which when read is written and read back to the same record,
//         and never names a file outside its folder;
//   odd: a title and an address (split at the first NUL) made into a file name, which must be
//        one plain name.
// Checked besides: no crash or sanitizer report.
#include "core/downloads/download_file_name.h"
#include "core/downloads/download_record.h"
#include "fuzz/fuzz_seeds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson("[" + rest + "]", &error);
        if (error.error != QJsonParseError::NoError) return 0;
        const std::optional<DownloadRecord> record = DownloadRecord::fromJson(document.array().at(0));
        if (!record) return 0;
        if (!isPlainFileName(record->fileName)) std::abort();
        const std::optional<DownloadRecord> again = DownloadRecord::fromJson(record->toJson());
        if (!again || again->toJson() != record->toJson()) std::abort();
        QString text;
        record->appendStoredText(text);
        const QJsonDocument stored = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || stored.object() != record->toJson()) std::abort();
        return 0;
    }
    const qsizetype split = rest.indexOf('\0');
    const QString title = QString::fromUtf8(split < 0 ? rest : rest.left(split));
    const QString url = split < 0 ? QString() : QString::fromUtf8(rest.mid(split + 1));
    const QString extension = downloadExtensionFor(url, title);
    const QString name = downloadFileName(extension, title);
    if (!isPlainFileName(name) || name.size() > 200 || name.toUtf8().size() > 255) std::abort();
    isNotVideoContentType(title);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' stored record, and titles and addresses of theirs.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) +
             R"({"id":"src|movie:7","sourceId":"src","key":"movie:7","name":"Film","url":"http://h/movie/u/p/7.mkv",)"
             R"("directory":"/home/user/Videos","fileName":"Film.mkv","status":"downloading","bytesDone":10,)"
             R"("addedAt":"2026-03-04T05:06:07.089"})",
         QByteArray("\1Show - S01E02: \"Pilot\" / <1>") + QByteArray(1, '\0') + "http://h/series/u/p/9.MKV?x=1",
         QByteArray("\1..") + QByteArray(1, '\0') + "http://h/a.webm"});
    return 0;
}
