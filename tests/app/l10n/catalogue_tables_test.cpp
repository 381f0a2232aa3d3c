// Checks over every text of every language's generated table, by key: what a wording change
// can break in any language without a test naming the sentence.
#include <gtest/gtest.h>

#include <vector>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

namespace {

// Values for a key's declared kinds: texts are markers that can be found in the result.
struct CatalogueSampleValues {
    std::vector<QString> texts;
    std::vector<MessageArg> values;

    CatalogueSampleValues(const char* kinds, qint64 count)
    {
        const QString valueKinds = QString::fromLatin1(kinds);
        texts.reserve(valueKinds.size());
        for (qsizetype i = 0; i < valueKinds.size(); ++i)
            texts.push_back(QStringLiteral("⟦v%1⟧").arg(i));
        for (qsizetype i = 0; i < valueKinds.size(); ++i) {
            if (valueKinds[i] == QLatin1Char('t'))
                values.emplace_back(QStringView(texts[size_t(i)]));
            else if (valueKinds[i] == QLatin1Char('n'))
                values.emplace_back(2.5);
            else
                values.emplace_back(count);
        }
    }
};

} // namespace

TEST(CatalogueTablesTest, EveryTextOfEveryLanguageIsWholeAndShowsItsValues)
{
    const AppLocalizations& english = table("en");
    const std::span<const MessageKey> keys = AppLocalizations::keys();
    ASSERT_EQ(qsizetype(keys.size()), qsizetype(AppLocalizations::keyCount));
    const QList<AppLocale>& locales = supportedAppLocales();
    ASSERT_EQ(locales.size(), 11);
    for (const AppLocale& locale : locales) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        const std::string language = locale.toTag().toStdString();
        EXPECT_EQ(l10n.localeName(), locale.language);
        for (int index = 0; index < int(keys.size()); ++index) {
            const MessageKey& key = keys[size_t(index)];
            // Counts that pick each language's forms (ar zero, one, two, few, many; pl and ru
            // one, few, many).
            for (const qint64 count : {0, 1, 2, 3, 5, 11, 22, 100}) {
                const CatalogueSampleValues sample(key.valueKinds, count);
                const QString text = l10n.message(index, sample.values);
                const QString template_ = english.message(index, sample.values);
                EXPECT_FALSE(text.trimmed().isEmpty()) << language << ' ' << key.name << ' ' << count;
                // Nothing of the message syntax is left over: every form was chosen and every
                // value put in.
                if (!template_.contains(QLatin1Char('{')) && !template_.contains(QLatin1Char('}'))) {
                    EXPECT_FALSE(text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}')))
                        << language << ' ' << key.name << ": " << text.toStdString();
                }
                // A text value the English text shows is shown in every language.
                for (const QString& marker : sample.texts) {
                    if (!template_.contains(marker)) continue;
                    EXPECT_TRUE(text.contains(marker)) << language << ' ' << key.name << " leaves out "
                                                       << marker.toStdString() << ": " << text.toStdString();
                }
                if (key.valueKinds[0] == '\0') break;
            }
        }
    }
}
