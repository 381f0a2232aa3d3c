// Cost of reading interface texts: plain texts, texts with values, plural choice, number
// formats, table lookup and the script object that QML screens read.
#include <QGuiApplication>
#include <QQmlEngine>
#include <benchmark/benchmark.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"

namespace {

// The benchmarks call this before their loops, which keeps the lookup out of their times.
const AppLocalizations& french()
{
    return lookupAppLocalizations(AppLocale::fromTag(u"fr"));
}

void plainText(benchmark::State& state)
{
    const AppLocalizations& l10n = french();
    for (auto _ : state)
        benchmark::DoNotOptimize(l10n.errorLoadTimeout());
}
BENCHMARK(plainText);

void textWithValues(benchmark::State& state)
{
    const AppLocalizations& l10n = french();
    const QString installed = QStringLiteral("1.4.0");
    const QString minimum = QStringLiteral("1.5.2");
    for (auto _ : state)
        benchmark::DoNotOptimize(l10n.forcedUpdateVersions(installed, minimum));
}
BENCHMARK(textWithValues);

void textWithNumber(benchmark::State& state)
{
    const AppLocalizations& l10n = french();
    qint64 seconds = 0;
    // Runs through 1 to 29 and then 0, so the number changes on every pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(l10n.adSkipIn(++seconds % 30));
}
BENCHMARK(textWithNumber);

void pluralChoiceArabic(benchmark::State& state)
{
    const MessageLocale& arabic = MessageLocale::forLanguage(u"ar");
    // Arabic uses all six forms: 0, 1, 2, 3, 11 and 100 each take a different one, so counts
    // running from 1 to 999 and then 0 reach every branch of the choice.
    const PluralForms forms{PluralForm::zero, PluralForm::one,  PluralForm::two,
                            PluralForm::few,  PluralForm::many, PluralForm::other};
    qint64 count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(arabic.pluralForm(++count % 1000, forms));
}
BENCHMARK(pluralChoiceArabic);

void decimalNumber(benchmark::State& state)
{
    const MessageLocale& german = MessageLocale::forLanguage(u"de");
    qint64 value = 300000;
    // The increment comes first, so the first value is 300001 and no number repeats.
    for (auto _ : state)
        benchmark::DoNotOptimize(german.decimal(++value));
}
BENCHMARK(decimalNumber);

void lookupByLocale(benchmark::State& state)
{
    // The tag is parsed once here, leaving only the table lookup in the loop.
    const AppLocale locale = AppLocale::fromTag(u"pt-BR");
    for (auto _ : state)
        benchmark::DoNotOptimize(&lookupAppLocalizations(locale));
}
BENCHMARK(lookupByLocale);

// Language switches as QML sees them: the first switch to each language builds its script
// object (a new context per iteration, so every switch pays that).
void languageSwitchForQml(benchmark::State& state)
{
    // QGuiApplication keeps references to argc and argv, so both are locals that outlive it.
    int argc = 1;
    char name[] = "bench_l10n";
    char* argv[] = {name, nullptr};
    // Must be set before the application is constructed, which is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    for (auto _ : state) {
        AppL10nContext context(engine);
        for (const AppLocale& locale : supportedAppLocales())
            context.setFixedLocale(locale);
    }
    // One iteration switches through all languages, so divide its time by the languages counter
    // for the cost of a single switch.
    state.counters["keys"] = AppLocalizations::keyCount;
    state.counters["languages"] = double(supportedAppLocales().size());
}
BENCHMARK(languageSwitchForQml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
