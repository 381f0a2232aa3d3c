#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The label functions for screens: `Labels.videoFitLabel(l10n, "zoom")`. Each function that
// needs texts takes the screen's `l10n` first, so its binding is evaluated again when the
// language changes. Values arrive in their stored forms (enumerations by name) or as plain
// objects with the fields of the model value; a missing text comes back empty.
class LabelFunctions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Labels)
    QML_SINGLETON

public:
    static LabelFunctions* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The language's own name for a tag such as "pt-BR"; the language picker sorts by it.
    Q_INVOKABLE QString languageAutonym(const QString& tag) const;
    // `fit`: a fit's name or its index in list order.
    Q_INVOKABLE QString videoFitLabel(const QJSValue& l10n, const QVariant& fit) const;
    Q_INVOKABLE QString videoFitDescription(const QJSValue& l10n, const QVariant& fit) const;
    // `season`: a number, or null when the series has no seasons.
    Q_INVOKABLE QString episodeLabel(const QJSValue& l10n, const QVariant& season, int episode) const;
    // {isSeries, seasonCount, episodeCount, group}
    Q_INVOKABLE QString upNextDetail(const QJSValue& l10n, const QVariantMap& suggestion) const;
    Q_INVOKABLE QString formatBytes(double bytes) const;

private:
    using QObject::QObject;
};
