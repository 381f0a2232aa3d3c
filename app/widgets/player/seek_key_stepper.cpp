/*
 * Turns arrow, select and back keys into one delayed seek. Each step moves a pending target and
 * renews the commit timer; commit, reached from the timer, select or loss of focus, requests the
 * seek, while cancel drops it. With no target pending, the reported target follows the playback
 * position.
 */
#include "seek_key_stepper.h"

#include <algorithm>

using namespace std::chrono_literals;

SeekKeyStepper::SeekKeyStepper(QObject* parent) : QObject(parent), clock_(PlayerClock::system()) {}

SeekKeyStepper::~SeekKeyStepper() = default;

void SeekKeyStepper::setPositionMs(qint64 position)
{
    if (position_.count() == position) return;
    position_ = std::chrono::milliseconds(position);
    emit positionChanged();
    // With nothing pending targetMs reads the position, so it has just changed too.
    if (!target_) emit targetChanged();
}

void SeekKeyStepper::setDurationMs(qint64 duration)
{
    if (duration_.count() == duration) return;
    duration_ = std::chrono::milliseconds(duration);
    emit positionChanged();
}

std::chrono::milliseconds SeekKeyStepper::stepFor(int repeats)
{
    // A key held through six repeats moves 10 + 5 * 30 + 60 = 220 s.
    if (repeats == 0) return 10s;
    if (repeats <= 5) return 30s;
    if (repeats <= 15) return 60s;
    return 300s;
}

bool SeekKeyStepper::press(Key key, bool repeat)
{
    switch (key) {
    case Key::right:
    case Key::left: {
        // Without a duration there is no range to step in; the key still counts as handled.
        if (duration_ <= 0ms) return true;
        repeats_ = repeat ? repeats_ + 1 : 0;
        // Later steps build on the pending target, so playback moving on does not shift it.
        const std::chrono::milliseconds base = target_.value_or(position_);
        const std::chrono::milliseconds step = stepFor(repeats_);
        const std::chrono::milliseconds wanted = key == Key::right ? base + step : base - step;
        target_ = std::clamp(wanted, 0ms, duration_);
        emit woke();
        emit targetChanged();
        // Assigning destroys the earlier timer, so the wait runs from the latest step.
        commitTimer_ = clock_->once(commitAfter, [this] { commit(); });
        return true;
    }
    case Key::select:
        if (!target_) return false;
        if (!repeat) commit();
        return true;
    case Key::back:
        if (!target_) return false;
        cancel();
        return true;
    case Key::other:
        return false;
    }
    return false;
}

bool SeekKeyStepper::onKey(int qtKey, bool autoRepeat)
{
    switch (qtKey) {
    case Qt::Key_Right:
        return press(Key::right, autoRepeat);
    case Qt::Key_Left:
        return press(Key::left, autoRepeat);
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return press(Key::select, autoRepeat);
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return press(Key::back, autoRepeat);
    default:
        return press(Key::other, autoRepeat);
    }
}

void SeekKeyStepper::commit()
{
    commitTimer_.reset();
    // Copied and cleared before the signal, so a slot on seekRequested already sees nothing
    // pending.
    const std::optional<std::chrono::milliseconds> target = target_;
    target_.reset();
    repeats_ = 0;
    if (target) emit seekRequested(target->count());
    emit targetChanged();
}

void SeekKeyStepper::cancel()
{
    commitTimer_.reset();
    target_.reset();
    repeats_ = 0;
    emit targetChanged();
}

void SeekKeyStepper::focusChanged(bool hasFocus)
{
    if (!hasFocus && target_) commit();
}
