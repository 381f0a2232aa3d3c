/*
 * Gives QML the texts of the current language as a script object and swaps it while the
 * application runs. The constructor, setFixedLocale() and the event filter all lead to refresh(),
 * which resolves the locale and republishes only when that leads to another table. Script objects
 * are built once per language and kept. Their functions reach back through a ScriptFormatter into
 * the table, so the tables must outlive this object.
 */
#include "app/l10n/app_l10n_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVarLengthArray>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/l10n_texts.h"

namespace {

// Formats the messages with values of one table for script callers, converting each argument
// to the kind the message declares.
class ScriptFormatter : public QObject {
    Q_OBJECT
public:
    ScriptFormatter(const AppLocalizations& table, QObject* parent) : QObject(parent), m_table(table) {}

    Q_INVOKABLE QString format(int index, const QVariantList& arguments) const
    {
        const auto keys = AppLocalizations::keys();
        // An index outside the catalogue gives a null string instead of reading past the keys.
        if (index < 0 || index >= qsizetype(keys.size())) return {};
        const QByteArrayView kinds(keys[index].valueKinds);
        // Text arguments are passed on as views, so their strings are held here until message()
        // returns.
        QVarLengthArray<QString, 4> texts(kinds.size());
        QVarLengthArray<MessageArg, 4> values;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            // A missing argument yields an invalid variant, which becomes 0 or an empty text.
            // Script numbers arrive as doubles, so kind 'i' cuts 3.7 down to 3 while 'n' keeps it.
            const QVariant argument = arguments.value(i);
            switch (kinds[i]) {
            case 'i':
                values.append(MessageArg(qint64(argument.toDouble())));
                break;
            case 'n':
                values.append(MessageArg(argument.toDouble()));
                break;
            default:
                texts[i] = argument.toString();
                values.append(MessageArg(QStringView(texts[i])));
            }
        }
        return m_table.message(index, std::span<const MessageArg>(values.data(), values.size()));
    }

private:
    const AppLocalizations& m_table;
};

} // namespace

AppL10nContext::AppL10nContext(QQmlEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    refresh();
    // Locale changes are delivered to the application object, so the filter sits there; Qt drops
    // it when this object is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

AppL10nContext::~AppL10nContext() = default;

void AppL10nContext::setFixedLocale(std::optional<AppLocale> locale)
{
    // Without a value the system's preferred locales count again, and refresh() reads them at
    // once.
    m_fixed = std::move(locale);
    refresh();
}

void AppL10nContext::refresh()
{
    const QList<AppLocale> preferred = m_fixed ? QList<AppLocale>{*m_fixed} : systemPreferredLocales();
    m_locale = resolveAndRememberLocale(preferred, supportedAppLocales());
    const AppLocalizations& table = lookupAppLocalizations(m_locale);
    // Tables are compared by address. Two locales that share one update m_locale but publish
    // nothing and send no signal.
    if (&table == m_table) return;
    m_table = &table;

    const QJSValue texts = scriptObject(table);
    m_engine.rootContext()->setContextProperty(QString::fromLatin1(propertyName), QVariant::fromValue(texts));
    L10nTexts::publish(m_engine, texts);
    m_engine.setUiLanguage(table.localeName());
    // Layout direction belongs to QGuiApplication, so this step is skipped under a plain
    // QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const bool rightToLeft = MessageLocale::forLanguage(table.localeName()).rightToLeft();
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Sent last, so that handlers find the texts, the UI language and the direction already
    // switched.
    emit localeChanged();
}

// A frozen script object per language: plain texts as strings, messages with values as
// functions. Built once per language, in a few hundred microseconds for a full catalogue.
QJSValue AppL10nContext::scriptObject(const AppLocalizations& table)
{
    const auto found = m_objects.find(table.localeName());
    if (found != m_objects.end()) return found->second;

    auto* formatter = new ScriptFormatter(table, this);
    // The formatter is deleted by its parent, this object. The script engine's garbage collector
    // must not delete it, because the functions in the kept objects go on calling it.
    QJSEngine::setObjectOwnership(formatter, QJSEngine::CppOwnership);
    const QJSValue scriptFormatter = m_engine.newQObject(formatter);
    // The outer function binds one message's index, so a script call with the argument 3 arrives
    // as format(index, [3]). The slice turns `arguments` into a real array, which converts to the
    // QVariantList.
    QJSValue makeOperation = m_engine.evaluate(QStringLiteral(
        "(function (formatter, index) {"
        "    return function () { return formatter.format(index, Array.prototype.slice.call(arguments)); };"
        "})"));

    QJSValue object = m_engine.newObject();
    object.setProperty(QStringLiteral("localeName"), table.localeName());
    object.setProperty(QStringLiteral("rightToLeft"),
                       MessageLocale::forLanguage(table.localeName()).rightToLeft());
    const auto keys = AppLocalizations::keys();
    for (qsizetype i = 0; i < qsizetype(keys.size()); ++i) {
        const QString name = QString::fromLatin1(keys[i].name);
        // A message without value kinds is formatted now and read as a plain property; the others
        // must be called.
        if (*keys[i].valueKinds == '\0')
            object.setProperty(name, table.message(int(i)));
        else
            object.setProperty(name, makeOperation.call({scriptFormatter, int(i)}));
    }
    // Freezing has to follow the last setProperty, as a frozen object takes no new properties.
    m_engine.globalObject()
        .property(QStringLiteral("Object"))
        .property(QStringLiteral("freeze"))
        .call({object});
    m_objects.emplace(table.localeName(), object);
    return object;
}

bool AppL10nContext::eventFilter(QObject* watched, QEvent* event)
{
    // With a fixed locale the system's changes are ignored. The event is passed on either way.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance() && !m_fixed)
        refresh();
    return QObject::eventFilter(watched, event);
}

#include "app_l10n_context.moc"
