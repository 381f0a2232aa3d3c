#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QQuickItem;

// Asks in the common dialog over the window of `context` whether to clear the playlist's
// history: true for "Clear", false for "Cancel", none when dismissed or without a window.
QCoro::Task<std::optional<bool>> showClearHistoryDialog(QQuickItem* context);
