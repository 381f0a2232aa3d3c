#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the interface runs in lite mode, for every element to ask (LiteScope.active). Decided
// once by the program entry before the first window and fixed for the life of the process, so
// nothing ever re-evaluates on it.
class LiteScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ isActive CONSTANT)

public:
    static LiteScope* instance();
    static LiteScope* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    static bool of() { return instance()->isActive(); }

    bool isActive() const { return m_active; }
    // Program entry (and tests) only, before any screen reads it.
    void setActive(bool active) { m_active = active; }

private:
    explicit LiteScope(QObject* parent = nullptr) : QObject(parent) {}
    bool m_active = false;
};
