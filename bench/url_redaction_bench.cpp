// Redacting links in 1 MB of text: a diagnostic log of ordinary failure lines, and texts shaped
// to make a scanner go back over what it has read (words that continue a link, candidates of
// links without a scheme, brackets that never close). Every shape must stay linear.
#include <benchmark/benchmark.h>

#include "core/util/url_redaction.h"

namespace {

constexpr qsizetype textChars = 1 << 20;

QString repeatedTo(const QString& piece)
{
    return piece.repeated(textChars / piece.size() + 1).left(textChars);
}

QString logLines()
{
    return repeatedTo(QStringLiteral(
        "12:00:01 Reproducción fallida: Error transferring http://user:p%20w@panel.example:8080/live/user/"
        "pass/123.ts - server replied: Service Unavailable\n"
        "12:00:02 Lista: el proveedor respondió 200 a los 120 ms; tamaño 1048576\n"
        "12:00:03 fallo: panel.example:8080/get.php?username=u&password=s3cr3t&type=m3u_plus\n"));
}

QString text(int shape)
{
    switch (shape) {
    case 0:
        return logLines();
    case 1:
        return repeatedTo(QStringLiteral("=a/")); // scheme-less candidates
    case 2:
        return QStringLiteral("http://h.example/x ") + repeatedTo(QStringLiteral("a/b ")); // continued words
    case 3:
        return repeatedTo(QStringLiteral("=a@b")); // user information, no path
    case 4:
        return repeatedTo(QStringLiteral("[[ x:// ")); // open brackets, empty links
    default:
        return repeatedTo(QStringLiteral("a.b.c/")); // one endless link
    }
}

const char* const shapeNames[] = {"log",       "bare-candidates", "continued-words",
                                  "user-info", "brackets",        "one-link"};

void BM_RedactUrls(benchmark::State& state)
{
    const QString input = text(int(state.range(0)));
    state.SetLabel(shapeNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(redactUrls(input));
    state.SetBytesProcessed(state.iterations() * input.size() * 2);
}

} // namespace

BENCHMARK(BM_RedactUrls)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
