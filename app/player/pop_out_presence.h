#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A pop-out window's sign of life: the file {"url", "updatedAt"} that the window rewrites every
// 2 s and the launcher reads in the main process.
struct PopOutPresence {
    // Presence files are tiny; anything larger is not one.
    static constexpr qint64 maxFileSize = 64 * 1024;

    QDateTime updatedAt; // UTC

    // The presence in a file, or none when the file is missing, unreadable, half-written or not
    // a presence. Never fails.
    static std::optional<PopOutPresence> read(const QString& file);

    // Replaces the file with {"url", "updatedAt" = time in UTC}: its folder is created when
    // missing (0700), and the content goes through a complete temporary file renamed over the
    // target (0600), so a reader sees the previous object or the new one. Returns false when
    // the write failed.
    static bool write(const QString& file, const QString& url, const QDateTime& time);
};
