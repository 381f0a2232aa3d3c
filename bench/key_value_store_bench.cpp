// Saving and reading the settings store and the secrets file with realistic contents: a library
// with the largest watch-progress record the program keeps (5000 entries) and 100 history
// entries, and a list of 50 playlist sources.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "app/platform/aes_gcm_data_protection.h"
#include "app/stores/string_map.h"
#include "core/util/whole_file.h"

namespace {
// Joins the record by hand as JSON text, with commas only between entries, so a count of 0 gives
// "{}".
QString progressRecord(int count)
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += QLatin1Char(',');
        // The first arg fills %1 and the second %2. The id 100000 + i keeps every key distinct,
        // and the position stays below the duration of 6120: entry 857 gets 5999, entry 858 wraps
        // to 6.
        out += QStringLiteral(
                   R"("movie|http://panel.example.com:8080/movie/user/pass/%1.mkv":)"
                   R"({"position":%2,"duration":6120,"updatedAt":"2024-05-01T20:15:00Z","done":false})")
                   .arg(100000 + i)
                   .arg(i * 7 % 6000);
    }
    return out + QLatin1Char('}');
}

QString sourcesRecord(int count)
{
    QString out = QStringLiteral("[");
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += QLatin1Char(',');
        // The id is a 64-bit sum printed as 16 upper-case hex digits, so entry 10 ends in 000A.
        // The second arg replaces all four %2 markers at once.
        out +=
            QStringLiteral(
                R"({"type":"xtream","id":"%1","name":"Proveedor %2",)"
                R"("serverUrl":"http://panel%2.example.com:8080","username":"user%2","password":"pw-%2-x9"})")
                .arg(QString::number(0xA1B2C3D4E5F60000ULL + quint64(i), 16).toUpper())
                .arg(i);
    }
    return out + QLatin1Char(']');
}

StringMap realisticStore()
{
    StringMap map;
    for (int i = 0; i < 40; ++i)
        map.insert(QStringLiteral("setting_%1").arg(i), QStringLiteral("value %1").arg(i));
    // The record is JSON text held as one string value, so encoding the map has to escape each of
    // its quotes.
    map.insert(QStringLiteral("library_progress"), progressRecord(5000));
    map.insert(QStringLiteral("library_history"), progressRecord(100));
    return map;
}

// Hands out the same 32-byte key, the length of an AES-256 key, and drops whatever is stored, so
// the benchmark needs no key store of the system.
class FixedKey : public UserKeyStore {
public:
    std::optional<QByteArray> load() override { return QByteArray(32, 'k'); }
    void store(const QByteArray&) override {}
};

void BM_StoreEncode(benchmark::State& state)
{
    const StringMap map = realisticStore();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray json = map.toJson();
        bytes = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StoreEncode)->Unit(benchmark::kMillisecond);

void BM_StoreDecode(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding is timed.
    const QByteArray json = realisticStore().toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(StringMap::fromJson(json));
    state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_StoreDecode)->Unit(benchmark::kMillisecond);

// The whole save of one change, as the worker thread runs it: encode, write, flush to disk, rename.
void BM_StoreSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.json"));
    const StringMap map = realisticStore();
    for (auto _ : state)
        writeWholeFile(file, map.toJson());
}
// Wall time is measured because waiting for the disk uses hardly any CPU time.
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecretsSealAndOpen(benchmark::State& state)
{
    AesGcmDataProtection protection(std::make_shared<FixedKey>());
    StringMap secrets;
    secrets.insert(QStringLiteral("sources"), sourcesRecord(int(state.range(0))));
    const QByteArray plain = secrets.toJson();
    // Both calls must get the same associated data, since AES-GCM refuses to open data sealed with
    // another.
    const QByteArray associated = "vexilo-secure-store-entropy-v1";
    for (auto _ : state) {
        const QByteArray sealed = protection.protect(plain, associated);
        benchmark::DoNotOptimize(protection.unprotect(sealed, associated));
    }
    state.counters["plain_bytes"] = double(plain.size());
    // Each pass seals and opens, yet the plain bytes count once, so the rate is for the round
    // trip.
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_SecretsSealAndOpen)->Arg(5)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
