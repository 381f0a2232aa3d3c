#include "serial_task_queue.h"

#include <QCoro/QCoroFuture>
#include <QFutureInterface>
#include <QScopeGuard>

#include <utility>

QCoro::Task<void> SerialTaskQueue::run(Job job)
{
    QFutureInterface<void> done;
    done.reportStarted();
    QFuture<void> previous = std::exchange(tail_, done.future());
    // Whatever happens to this job (success, failure, the coroutine destroyed), the next one runs.
    const auto release = qScopeGuard([&done] { done.reportFinished(); });
    if (!previous.isFinished()) co_await previous;
    QCoro::Task<void> running = job();
    co_await std::move(running);
}
