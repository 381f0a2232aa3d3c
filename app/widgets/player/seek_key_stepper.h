#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/player/player_clock.h"

// Stepped seeking with the arrow keys on the focused seek bar: steps grow while a key is held
// (10 s, then 30 s, 60 s and 300 s), the target waits and is sought 1.5 s after the last step,
// on select, or when the bar loses focus; Escape drops it. One seek per gesture.
class SeekKeyStepper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds as doubles: QML has no typed 64-bit integer.
    Q_PROPERTY(double positionMs READ positionMs WRITE setPositionMs NOTIFY positionChanged)
    Q_PROPERTY(double durationMs READ durationMs WRITE setDurationMs NOTIFY positionChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY targetChanged)
    Q_PROPERTY(double targetMs READ targetMs NOTIFY targetChanged)

public:
    static constexpr std::chrono::milliseconds commitAfter{1500};

    enum class Key { right, left, select, back, other };

    explicit SeekKeyStepper(QObject* parent = nullptr);
    ~SeekKeyStepper() override;

    void setClock(std::shared_ptr<PlayerClock> clock) { clock_ = std::move(clock); }

    qint64 positionMs() const { return position_.count(); }
    void setPositionMs(qint64 position);
    qint64 durationMs() const { return duration_.count(); }
    void setDurationMs(qint64 duration);
    bool pending() const { return target_.has_value(); }
    qint64 targetMs() const { return target_.value_or(position_).count(); }
    std::optional<std::chrono::milliseconds> target() const { return target_; }

    // A key-down or key-repeat; true when the bar handles it, false to leave it to the view.
    bool press(Key key, bool repeat);
    // The same for a Qt key code.
    Q_INVOKABLE bool onKey(int qtKey, bool autoRepeat);
    Q_INVOKABLE void commit();
    Q_INVOKABLE void cancel();
    // Leaving the bar commits a pending target.
    Q_INVOKABLE void focusChanged(bool hasFocus);

    static std::chrono::milliseconds stepFor(int repeats);

signals:
    void seekRequested(qint64 targetMs);
    // A step was taken: the controls stay awake.
    void woke();
    void targetChanged();
    void positionChanged();

private:
    std::shared_ptr<PlayerClock> clock_;
    std::chrono::milliseconds position_{0};
    std::chrono::milliseconds duration_{0};
    std::optional<std::chrono::milliseconds> target_;
    std::unique_ptr<PlayerTimer> commitTimer_;
    int repeats_ = 0;
};
