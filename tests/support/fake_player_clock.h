/*
 * Simulates time with a table of timers that move only when a test calls advance(). once() and
 * every() both register through add(), which returns a handle whose destruction cancels the timer.
 * The clock owns the shared State and the handles refer to it weakly. There is no locking, so
 * everything belongs on one thread.
 */
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <map>
#include <memory>

#include "app/player/player_clock.h"

// The player's time, moved by hand. advance() fires every timer that falls due in order, at its
// own time, and lets the event loop run after each so that coroutines woken by it go on.
class FakePlayerClock : public PlayerClock {
public:
    FakePlayerClock() : state_(std::make_shared<State>()) {}

    TimePoint now() const override { return state_->now; }

    std::unique_ptr<PlayerTimer> once(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return add(delay, std::chrono::milliseconds(0), std::move(fire));
    }
    std::unique_ptr<PlayerTimer> every(std::chrono::milliseconds interval,
                                       std::function<void()> tick) override
    {
        return add(interval, interval, std::move(tick));
    }

    void advance(std::chrono::milliseconds by)
    {
        const TimePoint until = state_->now + by;
        settle();
        while (true) {
            auto next = state_->timers.end();
            // Searched afresh each round, because a callback may add or cancel timers. On equal
            // due times the strict comparison keeps the lower id, the timer created first.
            for (auto it = state_->timers.begin(); it != state_->timers.end(); ++it)
                if (it->second.due <= until &&
                    (next == state_->timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == state_->timers.end()) break;
            state_->now = next->second.due;
            // Copied, and the entry rescheduled or erased, before the call, since the callback may
            // destroy its own timer. With an interval of 100 ms, advancing by 250 fires at 100 and
            // 200 and leaves the next at 300.
            std::function<void()> fire = next->second.fire;
            if (next->second.interval.count() > 0)
                next->second.due += next->second.interval;
            else
                state_->timers.erase(next);
            fire();
            settle();
        }
        state_->now = until;
        settle();
    }

    // A one-shot timer stops counting once fired; a repeating one counts until its handle is
    // destroyed.
    int pendingTimers() const { return int(state_->timers.size()); }

    // Lets queued work (resumed coroutines, queued calls, deleteLater) run.
    static void settle()
    {
        // Repeated because handled events may queue more. Deferred deletions are sent explicitly,
        // as processEvents() alone may leave them pending.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private:
    struct Entry {
        TimePoint due;
        std::chrono::milliseconds interval;
        std::function<void()> fire;
    };
    struct State {
        TimePoint now = TimePoint(std::chrono::hours(1000));
        int lastId = 0;
        std::map<int, Entry> timers;
    };
    class Timer : public PlayerTimer {
    public:
        Timer(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
        ~Timer() override
        {
            // The handle may outlive the clock, and erasing a one-shot that has already fired does
            // nothing. Ids are not reused, so no other timer is hit.
            if (auto state = state_.lock()) state->timers.erase(id_);
        }

    private:
        std::weak_ptr<State> state_;
        int id_;
    };

    std::unique_ptr<PlayerTimer> add(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                                     std::function<void()> fire)
    {
        const int id = ++state_->lastId;
        // An interval of zero marks a one-shot timer for advance().
        state_->timers.emplace(id, Entry{state_->now + delay, interval, std::move(fire)});
        return std::make_unique<Timer>(state_, id);
    }

    std::shared_ptr<State> state_;
};
