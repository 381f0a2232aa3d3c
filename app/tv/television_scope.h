#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the interface runs in remote-control (television) mode. Decided once at start-up and
// the one answer every element asks; a desktop computer is never a television. One instance
// serves every QML engine of the process.
class TelevisionScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    static TelevisionScope* instance();
    static TelevisionScope* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The program entry's check: a desktop computer is never a television, so remote-control
    // mode is asked for with --television on the command line.
    static bool detectTelevision(const QStringList& arguments);

    // Shorthand for instance()->isActive().
    static bool of() { return instance()->isActive(); }

    bool isActive() const { return m_active; }
    // Set by the program entry before the first window (and by tests and the gallery).
    void setActive(bool active);

signals:
    void activeChanged();

private:
    explicit TelevisionScope(QObject* parent = nullptr) : QObject(parent) {}
    bool m_active = false;
};
