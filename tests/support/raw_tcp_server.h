#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A TCP server on 127.0.0.1 that speaks no protocol: it accepts every connection, reads what
// comes, and either stays silent, writes fixed bytes or resets the connection once the client
// has sent something. It
// counts the connections it accepted and those the client has not closed yet, so a test can
// prove that nothing was left open. Runs on its own thread.
class RawTcpServer {
public:
    // Empty: never answer.
    explicit RawTcpServer(QByteArray reply = {});
    // Resets (RST) every connection once the client has sent something.
    static std::unique_ptr<RawTcpServer> resetting();
    ~RawTcpServer();
    RawTcpServer(const RawTcpServer&) = delete;
    RawTcpServer& operator=(const RawTcpServer&) = delete;

    quint16 port() const { return port_; }
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    int accepted() const { return accepted_; }
    int open() const { return open_; }
    QByteArray received() const;

private:
    void run();

    QByteArray reply_;
    std::atomic<bool> resets_{false};
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
    mutable std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
quint16 closedLoopbackPort();
