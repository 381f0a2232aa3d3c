#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QTcpServer;

// An HTTP server on 127.0.0.1, on a thread of its own, that answers each request with the body
// `bodyFor` gives for its target ("/path?query"), 200 with a Content-Length, in 64 KiB writes each
// after the previous one left, so it holds no copy of a body. The bodies must outlive the server.
class LoopbackBodyServer {
public:
    using BodyFor = std::function<const QByteArray&(const QByteArray& target)>;

    explicit LoopbackBodyServer(BodyFor bodyFor);
    ~LoopbackBodyServer();
    LoopbackBodyServer(const LoopbackBodyServer&) = delete;
    LoopbackBodyServer& operator=(const LoopbackBodyServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString origin() const;

private:
    QThread thread_;
    std::unique_ptr<QTcpServer> server_;
};
