/*
 * Keeps the television flag in one lazily made object, first requested once QCoreApplication
 * exists so that it becomes its child.
 */
#include "app/tv/television_scope.h"

#include <QCoreApplication>
#include <QJSEngine>

TelevisionScope* TelevisionScope::instance()
{
    static TelevisionScope* scope = new TelevisionScope(QCoreApplication::instance());
    return scope;
}

TelevisionScope* TelevisionScope::create(QQmlEngine*, QJSEngine*)
{
    TelevisionScope* scope = instance();
    // Shared by every engine: no engine may delete it.
    QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
    return scope;
}

bool TelevisionScope::detectTelevision(const QStringList& arguments)
{
    // Skips the program name; only the exact argument counts, so --television=1 does not.
    return arguments.mid(1).contains(QStringLiteral("--television"));
}

void TelevisionScope::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    emit activeChanged();
}
