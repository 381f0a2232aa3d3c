/*
 * Keeps, per QML engine, the current texts and the singleton that shows them. publish and create
 * may come in either order: texts published first wait in the table until create copies them, and
 * later ones go straight to the singleton with a change signal.
 */
#include "app/l10n/l10n_texts.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>

namespace {

struct L10nTextsOfEngine {
    QJSValue texts;
    // Becomes null when the singleton is destroyed, so create makes a new one instead of returning
    // a dangling pointer.
    QPointer<L10nTexts> singleton;
};

QHash<const QQmlEngine*, L10nTextsOfEngine>& l10nTextsByEngine()
{
    static QHash<const QQmlEngine*, L10nTextsOfEngine> byEngine;
    return byEngine;
}

// Has to run before the entry is inserted: an existing entry is the sign that the connection was
// already made. The captured pointer serves only as a key and is not dereferenced.
void forgetL10nTextsWithEngine(QQmlEngine& engine)
{
    if (l10nTextsByEngine().contains(&engine)) return;
    QObject::connect(&engine, &QObject::destroyed,
                     [key = static_cast<const QQmlEngine*>(&engine)] { l10nTextsByEngine().remove(key); });
}

} // namespace

L10nTexts::L10nTexts(QQmlEngine& engine) : QObject(&engine) {}

L10nTexts* L10nTexts::create(QQmlEngine* engine, QJSEngine*)
{
    forgetL10nTextsWithEngine(*engine);
    L10nTextsOfEngine& entry = l10nTextsByEngine()[engine];
    if (!entry.singleton) {
        entry.singleton = new L10nTexts(*engine);
        entry.singleton->m_texts = entry.texts;
    }
    // The engine is the QObject parent, so the script garbage collector must not delete the object
    // as well.
    QJSEngine::setObjectOwnership(entry.singleton, QJSEngine::CppOwnership);
    return entry.singleton;
}

void L10nTexts::publish(QQmlEngine& engine, const QJSValue& texts)
{
    forgetL10nTextsWithEngine(engine);
    L10nTextsOfEngine& entry = l10nTextsByEngine()[&engine];
    entry.texts = texts;
    if (entry.singleton) {
        entry.singleton->m_texts = texts;
        emit entry.singleton->textsChanged();
    }
}
