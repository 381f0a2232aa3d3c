// Fuzz target for the library's stored books (libFuzzer): scripts/fuzz.sh library_books. The
// first input byte picks the book the rest is read as: favourites, watch history, progress,
// viewing log or guide reminders. A book read is written, read again and written again to the
// same text. Checked besides: no crash or sanitizer report.
#include "core/epg/reminder_book.h"
#include "core/library/favorite_book.h"
#include "core/library/viewing_log.h"
#include "core/library/watch_history.h"
#include "core/library/watch_progress.h"
#include "fuzz/fuzz_seeds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <simdjson.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The input is not compared with what is written, since reading may drop or normalise entries; the
// first written text is the reference the second must match.
template <class Book> void readBook(const char* text, size_t length)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // A non-zero error code means the input is not JSON, which is no finding. The parser copies
    // unpadded input into its own buffer when needed, so the fuzzer's bytes can be passed as they
    // are.
    if (parser.parse(text, length).get(root)) return;
    const QByteArray written = Book::fromJson(root).toJson();
    simdjson::dom::element again;
    // Parsing again with the same parser invalidates root, so written has to be complete before
    // this.
    if (parser.parse(written.constData(), size_t(written.size())).get(again)) std::abort();
    if (Book::fromJson(again).toJson() != written) std::abort();
}

void readReminders(const QByteArray& text)
{
    QJsonParseError error{};
    // The brackets let a bare value through: 5 becomes [5] and at(0) takes the 5 out again. Empty
    // input becomes [] and reaches the book as an undefined value.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError) return;
    const QByteArray written = ReminderBook::fromJson(document.array().at(0)).toJson();
    const QJsonDocument again = QJsonDocument::fromJson(written, &error);
    if (error.error != QJsonParseError::NoError) std::abort();
    // The written text is parsed without brackets, so the document is turned back into a
    // QJsonValue of its own top-level kind.
    if (ReminderBook::fromJson(again.isArray() ? QJsonValue(again.array()) : QJsonValue(again.object())).toJson() !=
        written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    // Byte 7 gives 7 % 5 = 2, the progress book. Renumbering the cases would change what inputs
    // already in a corpus mean.
    switch (data[0] % 5) {
    case 0: readBook<FavoriteBook>(rest, length); break;
    case 1: readBook<WatchHistory>(rest, length); break;
    case 2: readBook<ProgressBook>(rest, length); break;
    case 3: readBook<ViewingLog>(rest, length); break;
    default: readReminders(QByteArray(rest, qsizetype(length)));
    }
    return 0;
}

// The seeds open with bytes 0 to 4, one per case; the zero needs an explicit length, as a C string
// would end at it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' stored books.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) + R"(["x","",3,"y","x",null,{"k":"z"},"show:é"])",
         QByteArray("\1") + R"([{"k":"old","t":"2026-03-01T19:00:00.000Z"},{"k":"new","t":"2026-03-01T21:00:00.000001Z"},)"
                            R"({"k":"offset","t":"2026-03-01T21:30:00+02:00"},{"k":"number","t":20260301},)"
                            R"({"k":"bad","t":"2026-02-30T10:00:00Z"},["k","t"],3])",
         QByteArray("\2") + R"([{"k":"movie:1","p":61500,"d":7200,"t":"2026-03-01T20:05:07.123456Z"},)"
                            R"({"k":"ep:2","p":10,"d":20,"t":"2026-03-01T20:05:07Z","c":true}])",
         QByteArray("\3") + R"([{"k":"b","t":"2026-03-02T20:00:00.000Z"},{"k":"a","t":"2026-03-01T20:00:00Z"},)"
                            R"({"k":"c","t":"never"},{"k":"d"},5,{"k":"e","t":"2026-03-03T20:00:00.000001Z"}])",
         QByteArray("\4") + R"([{"k":"la1|1709290800000","n":"La 1","t":"Noticias","s":1709290800000,)"
                            R"("e":1709294400000}])"});
    return 0;
}
