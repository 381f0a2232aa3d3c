#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class MotionPolicy;

// Whether decorative loops stand still, for QML: the process's motion policy says so (the
// desktop's request, lite mode, or frames found too slow). Without a policy they move.
class ReducedMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit ReducedMotion(QObject* parent = nullptr);

    bool active() const;

signals:
    void activeChanged();

private:
    QPointer<MotionPolicy> policy_;
};
