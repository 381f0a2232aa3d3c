/*
 * Recognises the app's own time-out and stream-cut messages inside a failure text, whichever
 * interface language produced them. On first use each check collects its message from the
 * supported catalogues, lowered and without duplicates, and keeps the list for the process; later
 * calls just search it.
 */
#include "start_timeout_text.h"

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"
#include "core/models/text_rules.h"

#include <QList>

namespace {

template <typename Text> QList<QString> lowerTextsOfEveryLanguage(Text text)
{
    QList<QString> all;
    for (const AppLocale& locale : supportedAppLocales()) {
        const QString lower = lowerCased(text(lookupAppLocalizations(locale)));
        // An empty candidate would be contained in any text and make each failure match, so it is
        // left out.
        if (!lower.isEmpty() && !all.contains(lower)) all.append(lower);
    }
    return all;
}

const QList<QString>& lowerTimeoutTexts()
{
    static const QList<QString> texts =
        lowerTextsOfEveryLanguage([](const AppLocalizations& l10n) { return l10n.playerStartTimeout(); });
    return texts;
}

const QList<QString>& lowerStreamCutStems()
{
    static const QList<QString> texts = lowerTextsOfEveryLanguage([](const AppLocalizations& l10n) {
        QString text = l10n.playerStreamCut().trimmed();
        // Strips closing punctuation so that "Stream cut." becomes "stream cut" and is also found
        // in "Stream cut: reason".
        while (!text.isEmpty() && text.back().isPunct())
            text.chop(1);
        return text;
    });
    return texts;
}

bool containsAnyOf(const QString& text, const QList<QString>& lowerTexts)
{
    const QString lower = lowerCased(text);
    for (const QString& candidate : lowerTexts)
        if (lower.contains(candidate)) return true;
    return false;
}

} // namespace

bool isStartTimeoutText(const QString& text)
{
    return containsAnyOf(text, lowerTimeoutTexts());
}

bool isStreamCutText(const QString& text)
{
    return containsAnyOf(text, lowerStreamCutStems());
}
