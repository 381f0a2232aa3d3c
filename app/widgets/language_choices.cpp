/*
 * Lists the supported interface languages under their own names and hands the user's choice to the
 * player preferences. The list is built anew on each call, and names come from the same locale
 * lookup throughout. Storing is a coroutine, wrapped so that QML can wait for it.
 */
#include "app/widgets/language_choices.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

#include "app/l10n/app_locale.h"
#include "app/l10n/message_locale.h"
#include "app/l10n/playback_labels.h"
#include "app/player/player_preferences.h"

QList<LanguageOption> languageOptions()
{
    QList<LanguageOption> options;
    for (const AppLocale& locale : supportedAppLocales())
        options.append({locale.language, languageAutonym(locale)});
    // QString's operator< compares UTF-16 code units.
    std::sort(options.begin(), options.end(),
              [](const LanguageOption& a, const LanguageOption& b) { return a.autonym < b.autonym; });
    return options;
}

QVariantList LanguageChoices::options() const
{
    QVariantList list;
    for (const LanguageOption& option : languageOptions()) {
        list.append(QVariantMap{
            {QStringLiteral("code"), option.code},
            {QStringLiteral("name"), option.autonym},
            {QStringLiteral("rightToLeft"), MessageLocale::forLanguage(option.code).rightToLeft()}});
    }
    return list;
}

QString LanguageChoices::systemLanguageName() const
{
    return languageAutonym(resolveAppLocale(systemPreferredLocales(), supportedAppLocales()));
}

QString LanguageChoices::autonym(const QString& code) const
{
    return languageAutonym(AppLocale::fromTag(code));
}

namespace {

// Takes its arguments by value, because the coroutine may outlive the caller's references. A null
// pointer, which the cast in choose gives for an object of another type, ends the task without
// storing.
QCoro::Task<void> store(QPointer<PlayerPreferences> preferences, QString code)
{
    if (!preferences) co_return;
    std::optional<AppLocale> locale;
    // An empty code leaves the optional unset, which stands for following the system.
    if (!code.isEmpty()) locale = AppLocale::fromTag(code);
    QCoro::Task<void> writing = preferences->setAppLocale(locale);
    co_await std::move(writing);
}

} // namespace

QCoro::QmlTask LanguageChoices::choose(QObject* preferences, const QString& code) const
{
    return QCoro::QmlTask(store(qobject_cast<PlayerPreferences*>(preferences), code));
}
