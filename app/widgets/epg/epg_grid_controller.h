#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class EpgGridLayout;

// Moves the guide grid and publishes where it stands. It outlives the grids that use it and
// keeps the last start they showed; both moves do nothing while no grid is attached.
class EpgGridController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that hosts the grid")
    Q_PROPERTY(QDateTime visibleStart READ visibleStart NOTIFY changed)
public:
    using QObject::QObject;

    // UTC, whole minutes; invalid before a grid has laid out.
    QDateTime visibleStart() const { return visibleStart_.value_or(QDateTime()); }
    bool attached() const { return !layout_.isNull(); }

    // Animates the attached grid so that `time` stands at the timeline's left edge.
    Q_INVOKABLE void goTo(const QDateTime& time);
    // Animates the attached grid by `by` from where a running move is heading, else from where
    // it stands; quick steps add up.
    void shiftBy(std::chrono::milliseconds by);

    // For the grid: a grid takes the controller over, and lets it go only while it still holds it.
    void attach(EpgGridLayout* layout);
    void detach(EpgGridLayout* layout);
    // Truncated to the minute; listeners hear of it only when the minute changes.
    void setVisibleStart(const QDateTime& time);

signals:
    void changed();

private:
    QPointer<EpgGridLayout> layout_;
    std::optional<QDateTime> visibleStart_;
};
