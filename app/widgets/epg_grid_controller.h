#pragma once

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// Moves the guide grid and publishes where it stands. Both moves do nothing while no grid uses
// the controller, which is always the case until the grid exists.
class EpgGridController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime visibleStart READ visibleStart NOTIFY changed)
public:
    using QObject::QObject;

    // UTC, whole minutes; none before a grid has shown.
    QDateTime visibleStart() const { return visibleStart_.value_or(QDateTime()); }
    bool attached() const { return false; }

    Q_INVOKABLE void goTo(const QDateTime& time) { Q_UNUSED(time); }
    void shiftBy(std::chrono::minutes by) { Q_UNUSED(by); }
    Q_INVOKABLE void shiftByMinutes(int minutes) { shiftBy(std::chrono::minutes(minutes)); }

signals:
    void changed();

private:
    std::optional<QDateTime> visibleStart_;
};
