#include "app/device/lite_scope.h"

#include <QCoreApplication>
#include <QJSEngine>

LiteScope* LiteScope::instance()
{
    static LiteScope* scope = new LiteScope(QCoreApplication::instance());
    return scope;
}

LiteScope* LiteScope::create(QQmlEngine*, QJSEngine*)
{
    LiteScope* scope = instance();
    // Shared by every engine: no engine may delete it.
    QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
    return scope;
}
