#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/util/io_error.h"

// Coroutines of this program make every awaited task in a statement of its own
//     QCoro::Task<void> writing = write(file, map);
//     co_await std::move(writing);
// because GCC 12 destroys twice some temporaries built inside a co_await expression (an argument
// copied from a coroutine parameter, a lambda capturing one).

// Runs work on a worker thread and resumes the caller on its own thread with the result. An
// IoError (or a kind of it) thrown by the work is rethrown as it was; any other exception comes
// back as an IoError carrying its text (QtConcurrent would otherwise turn it into an opaque
// QUnhandledException).
template <typename Work> QCoro::Task<std::invoke_result_t<Work>> runOffThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        QString error;
        std::exception_ptr ioError;
    };
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome out;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                out.value = true;
            } else {
                out.value = work();
            }
        } catch (const IoError&) {
            out.ioError = std::current_exception();
        } catch (const std::exception& e) {
            out.error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            out.error = QStringLiteral("error desconocido");
        }
        return out;
    });
    Outcome outcome = co_await running;
    if (outcome.ioError) std::rethrow_exception(outcome.ioError);
    if (!outcome.value) throw IoError(outcome.error);
    if constexpr (!std::is_void_v<Result>) co_return std::move(*outcome.value);
}
