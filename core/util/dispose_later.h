#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

// Asks the object to dispose of itself, waits for that and then lets it go; nothing it does can
// fail the caller. The delete comes later, from the event loop, so that a call still unwinding
// inside the object (an opening, say) finishes first.
template <typename T> QCoro::Task<void> disposeLater(std::unique_ptr<T> object)
{
    if (!object) co_return;
    try {
        QCoro::Task<void> disposing = object->dispose();
        co_await std::move(disposing);
    } catch (...) {
    }
    object.release()->deleteLater();
}
