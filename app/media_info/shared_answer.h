#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

// Told once when a shared answer is in.
class AnswerSettled : public QObject {
    Q_OBJECT
signals:
    void settled();
};

// One request's answer shared by every caller that asked while it ran and after.
template <typename T>
struct SharedAnswer {
    bool done = false;
    std::optional<T> value;
    AnswerSettled signal;

    void settle(std::optional<T> answer)
    {
        value = std::move(answer);
        done = true;
        emit signal.settled();
    }
};

template <typename T>
QCoro::Task<std::optional<T>> awaitSharedAnswer(std::shared_ptr<SharedAnswer<T>> answer)
{
    if (!answer->done) {
        auto settling = qCoro(&answer->signal, &AnswerSettled::settled);
        co_await std::move(settling);
    }
    std::optional<T> value = answer->value;
    co_return value;
}
