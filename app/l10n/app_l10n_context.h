#pragma once

#include <QJSValue>
#include <QObject>

#include <map>
#include <optional>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"

class QQmlEngine;

// Gives one QML engine the catalogue of the interface language as the context property
// "l10n": screens bind to l10n.someText and l10n.someMessage(values), and l10n.rightToLeft and
// l10n.localeName describe the language. A language change puts another object in its place,
// which re-evaluates every binding that reads it, and remembers the new locale as the
// process's interface locale.
class AppL10nContext : public QObject {
    Q_OBJECT
public:
    static constexpr const char* propertyName = "l10n";

    explicit AppL10nContext(QQmlEngine& engine, QObject* parent = nullptr);
    ~AppL10nContext() override;

    // The user's chosen language, or none to follow the system's preferred languages.
    void setFixedLocale(std::optional<AppLocale> locale);
    const std::optional<AppLocale>& fixedLocale() const { return m_fixed; }
    // Resolves the language again (the system's languages changed).
    void refresh();

    const AppLocale& locale() const { return m_locale; }
    const AppLocalizations& l10n() const { return *m_table; }

signals:
    void localeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QJSValue scriptObject(const AppLocalizations& table);

    QQmlEngine& m_engine;
    std::optional<AppLocale> m_fixed;
    AppLocale m_locale;
    const AppLocalizations* m_table = nullptr;
    std::map<QString, QJSValue> m_objects;
};
