#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QQuickItem;

// Offers lite mode in the common dialog over the window of `context`: true for "turn on",
// false for "not now", none when dismissed. The slow-device watch is told of the answer.
QCoro::Task<std::optional<bool>> showLiteSuggestion(QQuickItem* context);
