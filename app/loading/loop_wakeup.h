#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>

// Lets one coroutine sleep until something it watches may have changed. The coroutine checks its
// conditions, then awaits wait(); any source (a reply's signal, a timer, the worker's messages)
// calls notify(). The coroutine always resumes from the event loop of the thread that made the
// wakeup (the UI thread, or a worker with an event loop of its own), never inside the notifying
// signal, so it may delete the sender afterwards.
class LoopWakeup {
public:
    LoopWakeup() = default;
    ~LoopWakeup() { *m_alive = false; }
    LoopWakeup(const LoopWakeup&) = delete;
    LoopWakeup& operator=(const LoopWakeup&) = delete;

    void notify()
    {
        if (!m_waiter || m_posted) return;
        m_posted = true;
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, alive = m_alive] {
                if (!*alive) return;
                m_posted = false;
                if (std::coroutine_handle<> waiter = std::exchange(m_waiter, nullptr)) waiter.resume();
            },
            Qt::QueuedConnection);
    }

    struct Awaiter {
        LoopWakeup& wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wakeup.m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    // Await as a named value or directly: the awaiter holds no temporaries of its own.
    Awaiter wait() { return Awaiter{*this}; }

private:
    QObject m_receiver; // of the making thread; what is posted to it dies with it
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::coroutine_handle<> m_waiter;
    bool m_posted = false;
};
