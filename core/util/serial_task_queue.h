#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>

#include <functional>

// Runs asynchronous jobs one at a time, in the order they were queued. A job starts only when
// every job queued before it has ended, whether it succeeded or failed, so a failure never
// blocks the queue. Jobs must keep alive whatever they use.
class SerialTaskQueue {
public:
    using Job = std::function<QCoro::Task<void>()>;

    // Completes when the job has run; rethrows the job's failure.
    QCoro::Task<void> run(Job job);

    // True while a queued job has not ended yet.
    bool busy() const { return !tail_.isFinished(); }

private:
    QFuture<void> tail_ = QtFuture::makeReadyFuture();
};
