#pragma once

#include <QCoro/QCoroQmlTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// One interface language as the picker lists it.
struct LanguageOption {
    QString code;
    QString autonym;
};

// The eleven interface languages ordered by their own names, compared code unit by code unit:
// the same order in every interface language, with Arabic last.
QList<LanguageOption> languageOptions();

// The language picker's list and its choice, for the screens.
class LanguageChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static LanguageChoices* create(QQmlEngine*, QJSEngine*) { return new LanguageChoices; }

    // [{code, name, rightToLeft}] in the picker's order.
    Q_INVOKABLE QVariantList options() const;
    // The own name of the language "Automatic" gives now (the system's languages resolved among
    // the eleven, English when none matches).
    Q_INVOKABLE QString systemLanguageName() const;
    // The own name of an interface language ("Deutsch" for "de").
    Q_INVOKABLE QString autonym(const QString& code) const;
    // Stores the choice in the player preferences ("system" for an empty code) and resolves once
    // it is stored.
    Q_INVOKABLE QCoro::QmlTask choose(QObject* preferences, const QString& code) const;

private:
    LanguageChoices() = default;
};
