#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs the Qt event loop until a QCoro task finishes or the time limit passes.
// Unlike QCoro::waitFor, a task that throws after suspending does not hang: its exception is
// rethrown here. A task that is still running at the limit throws TaskTimeout.
struct TaskTimeout : std::runtime_error {
    TaskTimeout() : std::runtime_error("task did not finish within the time limit") {}
};

namespace test_detail {
// Shared with the wrapper coroutine, so a task that outlives a timed-out wait writes into
// memory that still exists.
template <typename T>
struct TaskState {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

// One turn of the event loop as the program's own loop takes it. A wait of a test runs outside
// any event loop, where Qt never delivers a deleteLater() posted from the test's own code (an
// object disposed of at once, with no event between): such deletions are delivered here, as
// QTest::qWait does, or an object released that way would look alive for ever.
inline void turnEventLoop(QEventLoop& loop)
{
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace test_detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto state = std::make_shared<test_detail::TaskState<T>>();
    auto wrapper = test_detail::capture(std::move(task), state);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    while (!state->done && clock.elapsed() < limit.count()) test_detail::turnEventLoop(loop);
    if (!state->done) throw TaskTimeout();
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Runs the event loop until the predicate holds or the limit passes; returns the predicate.
template <typename Predicate>
bool spinUntil(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    while (!predicate() && clock.elapsed() < limit.count()) test_detail::turnEventLoop(loop);
    return predicate();
}
