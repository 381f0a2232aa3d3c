#pragma once

#include <QDateTime>
#include <QString>

// How many unreadable copies of one settings file are kept; older ones go.
inline constexpr int maxUnreadableCopies = 5;

// Moves a settings file that cannot be read aside under a name of its own,
// "<file>.unreadable-<UTC date and time>" (with "-2", "-3"… when taken), so a later unreadable
// file never replaces an earlier copy, and deletes the oldest copies beyond
// maxUnreadableCopies ("<file>.unreadable" of older versions counts as the oldest). Gives the
// copy's path. Blocks: for worker threads. Throws IoError when the move fails.
QString keepUnreadableAside(const QString& file, const QDateTime& now = QDateTime::currentDateTimeUtc());
