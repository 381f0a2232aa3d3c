#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class DiagnosticLogWriter;

// The program's one persistent log: "diagnostico.log" in the data folder, one time-stamped
// line per rare event (start of a run, lifecycle, window changes, fullscreen heartbeat).
// Writing never fails for the caller: a log without a file, or a failed write, drops the line.
// Lines are appended and synced to disk by a thread of the log's own, so a caller never waits on
// the disk; what is queued is written when the last copy of the log goes (the end of the
// program) and when the process dies of a fatal signal.
class DiagnosticLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* fileName = "diagnostico.log";
    // A log longer than this is moved to "<name>.1" when the log is opened.
    static constexpr qint64 rotateAbove = 512 * 1024;

    // A log that writes nothing.
    DiagnosticLog() = default;

    // Prepares the folder, rotates an oversized log, writes the session line and starts the
    // frame counting. Any failure gives a log that writes nothing (after one console line).
    // An empty version label is written as "?".
    static DiagnosticLog open(const QString& folder, const QString& versionLabel, Clock clock = {});

    // Queues one line for the disk and returns at once. URLs are redacted first.
    void write(const QString& text) const;
    // Waits until every line queued so far is on disk (or its write failed).
    void flush() const;

    bool hasFile() const { return !filePath_.isEmpty(); }
    QString filePath() const { return filePath_; }

private:
    DiagnosticLog(QString filePath, Clock clock, std::shared_ptr<DiagnosticLogWriter> writer);
    QByteArray line(const QString& text) const;

    QString filePath_;
    Clock clock_;
    std::shared_ptr<DiagnosticLogWriter> writer_;
};

// The process-wide log every writer uses; a log that writes nothing until the program entry
// replaces it with the opened one.
extern DiagnosticLog diagnosticLog;

// Local time as "2024-03-05T07:08:09.123", with three more digits when the microseconds
// are not zero.
QString formatDiagnosticTime(std::chrono::system_clock::time_point time);

// The operating system's name and kernel version, as the session line shows it.
QString operatingSystemVersion();
