/*
 * Recognises the start time-out message inside a failure text by comparing it, lowercased, with
 * that message in each supported language.
 */
#include "start_timeout_text.h"

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"

#include <QList>

namespace {

const QList<QString>& lowerTimeoutTexts()
{
    static const QList<QString> texts = [] {
        QList<QString> all;
        for (const AppLocale& locale : supportedAppLocales()) {
            const QString text = lookupAppLocalizations(locale).playerStartTimeout().toLower();
            // An empty translation is left out because every string contains the empty one, so any
            // failure would match.
            if (!text.isEmpty() && !all.contains(text)) all.append(text);
        }
        return all;
    }();
    return texts;
}

} // namespace

bool isStartTimeoutText(const QString& text)
{
    const QString lower = text.toLower();
    for (const QString& timeout : lowerTimeoutTexts())
        if (lower.contains(timeout)) return true;
    return false;
}
