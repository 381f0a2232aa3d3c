#pragma once

#include <QThreadPool>

#include <utility>

// Hands the last references of big data to a worker: freeing a few hundred thousand channels,
// entries or index tables would otherwise hold the calling thread (the UI's) for tens of
// milliseconds. Only for data that any thread may free.
template <typename... Held> void releaseOffThread(Held&&... held)
{
    QThreadPool::globalInstance()->start(
        [... kept = std::forward<Held>(held)]() mutable { ((kept = {}), ...); });
}
