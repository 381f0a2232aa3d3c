#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// A pop-out window's sign of life for the launcher in the main window: the presence file,
// written at once and then every 2 s while started, deleted when stopped.
class PopOutBeacon : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds period{2};

    PopOutBeacon(QString file, QString url, QObject* parent = nullptr);
    // Stops, which deletes the file.
    ~PopOutBeacon() override;

    // Writes a presence now and keeps writing one every period. A failed write is ignored: the
    // next tick tries again.
    void start();
    // No more writes; the presence file goes (errors ignored).
    void stop();

    bool isRunning() const { return timer_.isActive(); }
    const QString& file() const { return file_; }

private:
    void write();

    QString file_;
    QString url_;
    QTimer timer_;
};
