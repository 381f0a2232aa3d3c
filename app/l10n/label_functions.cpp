/*
 * Answers label requests from QML by turning loosely typed script values into the C++ types that
 * the label classes take. The helpers pick the catalogue from the passed l10n object and replace
 * missing or unusable values with a fallback or with none. Because l10n is an argument, a binding
 * that passes it is evaluated again when the language changes.
 */
#include "app/l10n/label_functions.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <cmath>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"
#include "core/util/format_bytes.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& labelTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    // Tested first because lookupAppLocalizations throws for a language without a table. Script
    // and region don't matter: "pt-BR" passes because "pt" does.
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale) : currentL10n();
}

VideoFit labelFitOf(const QVariant& value)
{
    // Strings are read as names before the number is tried, as toInt would also accept a string of
    // digits. Numbers are positions in allVideoFits, so reordering that list changes what they
    // mean; one outside it gives the original fit.
    if (value.typeId() == QMetaType::QString) return parseVideoFit(value.toString());
    bool ok = false;
    const int index = value.toInt(&ok);
    const QList<VideoFit>& fits = allVideoFits();
    return ok && index >= 0 && index < fits.size() ? fits[index] : VideoFit::original;
}

std::optional<QString> labelTextOf(const QVariant& value)
{
    // Invalid, null and empty values all count as no text.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> labelIntegerOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    // Read as a double because script numbers may arrive as either integer or floating point. The
    // fraction is cut off, so 3.7 gives 3; NaN and infinity give none.
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return qint64(number);
}

} // namespace

LabelFunctions* LabelFunctions::create(QQmlEngine*, QJSEngine*)
{
    return new LabelFunctions();
}

QString LabelFunctions::languageAutonym(const QString& tag) const
{
    return ::languageAutonym(AppLocale::fromTag(tag));
}

QString LabelFunctions::videoFitLabel(const QJSValue& l10n, const QVariant& fit) const
{
    return VideoFitLabels::label(labelFitOf(fit), labelTableOf(l10n));
}

QString LabelFunctions::videoFitDescription(const QJSValue& l10n, const QVariant& fit) const
{
    return VideoFitLabels::description(labelFitOf(fit), labelTableOf(l10n));
}

QString LabelFunctions::episodeLabel(const QJSValue& l10n, const QVariant& season, int episode) const
{
    EpisodePosition position;
    // Without a usable season the field keeps its default value.
    if (const auto number = labelIntegerOf(season)) position.season = int(*number);
    position.number = episode;
    return EpisodePositionLabel::label(position, labelTableOf(l10n));
}

QString LabelFunctions::upNextDetail(const QJSValue& l10n, const QVariantMap& suggestion) const
{
    UpNextSuggestion value;
    value.isSeries = suggestion.value(QStringLiteral("isSeries")).toBool();
    // A key missing from the map gives an invalid value, which becomes 0 here, false for isSeries
    // and none for the group.
    value.seasonCount = int(labelIntegerOf(suggestion.value(QStringLiteral("seasonCount"))).value_or(0));
    value.episodeCount = int(labelIntegerOf(suggestion.value(QStringLiteral("episodeCount"))).value_or(0));
    value.group = labelTextOf(suggestion.value(QStringLiteral("group")));
    // No detail reaches QML as an empty string, which a text property can take directly.
    return UpNextSuggestionLabel::detailLabel(value, labelTableOf(l10n)).value_or(QString());
}

QString LabelFunctions::formatBytes(double bytes) const
{
    // Without the leading "::" the name would mean this method, which would then call itself. A
    // size that is not finite is shown as 0 bytes.
    return ::formatBytes(std::isfinite(bytes) ? qint64(bytes) : 0);
}

