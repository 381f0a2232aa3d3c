#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <utility>

#include "core/util/console_log.h"
#include "core/util/error_text.h"

// Awaits a task and never fails: a failure becomes the console line "<what>: <type> <text>".
// `keep` holds what the task runs on (a cache, a service) until it ends.
template <typename T>
QCoro::Task<void> failureLogged(QCoro::Task<T> task, QString what, std::shared_ptr<void> keep = nullptr)
{
    try {
        co_await std::move(task);
    } catch (...) {
        consoleLine(what + QStringLiteral(": ") + failureText(std::current_exception()));
    }
    keep.reset();
}

// Lets a started task run on by itself, nobody awaiting it; its failure is logged as above.
template <typename T>
void startDetached(QCoro::Task<T> task, QString what, std::shared_ptr<void> keep = nullptr)
{
    QCoro::Task<void> running = failureLogged(std::move(task), std::move(what), std::move(keep));
}
