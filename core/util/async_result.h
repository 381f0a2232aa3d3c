#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A value that arrives once, awaited by at most one coroutine. The waiter is always resumed
// from the event loop, never inside complete() or fail(): those run in the middle of event
// handling, and the resumed code may well dispose of whoever called them.
template <typename T> class AsyncResult : public std::enable_shared_from_this<AsyncResult<T>> {
public:
    static std::shared_ptr<AsyncResult> make() { return std::shared_ptr<AsyncResult>(new AsyncResult()); }

    bool settled() const { return value_.has_value() || error_ != nullptr; }

    void complete(T value)
    {
        if (settled()) return;
        value_ = std::move(value);
        scheduleResume();
    }
    void fail(std::exception_ptr error)
    {
        if (settled()) return;
        error_ = std::move(error);
        scheduleResume();
    }

    // Awaits the value; none when the limit passed first. Rethrows a failure.
    auto wait(std::optional<std::chrono::milliseconds> limit = std::nullopt)
    {
        struct Awaiter {
            std::shared_ptr<AsyncResult> self;
            std::optional<std::chrono::milliseconds> limit;

            bool await_ready() const noexcept { return self->settled(); }
            void await_suspend(std::coroutine_handle<> handle)
            {
                self->waiter_ = handle;
                if (limit) {
                    std::weak_ptr<AsyncResult> weak = self;
                    QTimer::singleShot(*limit, Qt::PreciseTimer, QCoreApplication::instance(), [weak] {
                        if (auto strong = weak.lock()) strong->timeOut();
                    });
                }
            }
            std::optional<T> await_resume()
            {
                if (self->error_) std::rethrow_exception(self->error_);
                return self->value_;
            }
        };
        return Awaiter{this->shared_from_this(), limit};
    }

private:
    AsyncResult() = default;

    void scheduleResume()
    {
        if (!waiter_) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = this->shared_from_this()] { self->resume(); },
            Qt::QueuedConnection);
    }
    void timeOut()
    {
        if (settled()) return;
        resume();
    }
    void resume()
    {
        std::coroutine_handle<> handle = std::exchange(waiter_, nullptr);
        if (handle) handle.resume();
    }

    std::optional<T> value_;
    std::exception_ptr error_;
    std::coroutine_handle<> waiter_;
};
