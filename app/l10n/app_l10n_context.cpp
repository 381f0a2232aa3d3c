#include "app/l10n/app_l10n_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/app_localizations_qml.h"

AppL10nContext::AppL10nContext(QQmlEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    refresh();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

AppL10nContext::~AppL10nContext() = default;

void AppL10nContext::setFixedLocale(std::optional<AppLocale> locale)
{
    m_fixed = std::move(locale);
    refresh();
}

void AppL10nContext::refresh()
{
    const QList<AppLocale> preferred = m_fixed ? QList<AppLocale>{*m_fixed} : systemPreferredLocales();
    m_locale = resolveAndRememberLocale(preferred, supportedAppLocales());
    const AppLocalizations& table = lookupAppLocalizations(m_locale);
    if (&table == m_table) return;
    m_table = &table;

    AppLocalizationsQml*& object = m_objects[table.localeName()];
    if (!object) object = new AppLocalizationsQml(table, this);
    m_engine.rootContext()->setContextProperty(QString::fromLatin1(propertyName), object);
    m_engine.setUiLanguage(table.localeName());
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(object->rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    emit localeChanged();
}

bool AppL10nContext::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance() && !m_fixed)
        refresh();
    return QObject::eventFilter(watched, event);
}
