/*
 * Serves in-memory bodies over HTTP from a server object that lives on its own thread. The
 * constructor moves the server there and starts listening; each accepted socket then collects its
 * request, looks up the body and sends it piece by piece, driven by the socket's own signals.
 */
#include "bench/support/loopback_body_server.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

void serveLoopbackBody(QTcpSocket* socket, const LoopbackBodyServer::BodyFor& bodyFor)
{
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, bodyFor] {
        *request += socket->readAll();
        // The request may arrive in several reads, so nothing is answered until the blank line
        // that ends the headers.
        if (!request->contains("\r\n\r\n")) return;
        // The second word of the request line is the target: "GET /a?b HTTP/1.1" gives "/a?b".
        const QByteArray& body = bodyFor(request->split(' ').value(1));
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n");
        auto offset = std::make_shared<qsizetype>(0);
        const auto more = [socket, &body, offset] {
            // Goes on only once the socket's buffer is empty. While the headers are still queued
            // the first call returns here, and bytesWritten calls it again.
            if (socket->bytesToWrite() > 0) return;
            if (*offset >= body.size()) return socket->disconnectFromHost();
            const qsizetype size = std::min<qsizetype>(64 * 1024, body.size() - *offset);
            socket->write(body.constData() + *offset, size);
            *offset += size;
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    });
}

} // namespace

LoopbackBodyServer::LoopbackBodyServer(BodyFor bodyFor) : server_(std::make_unique<QTcpServer>())
{
    QTcpServer* server = server_.get();
    QObject::connect(server, &QTcpServer::newConnection, server, [server, bodyFor] {
        while (QTcpSocket* socket = server->nextPendingConnection())
            serveLoopbackBody(socket, bodyFor);
    });
    server->moveToThread(&thread_);
    thread_.start();
    // The blocking call makes sure the port is known before the constructor returns, so origin()
    // can be used at once.
    QMetaObject::invokeMethod(
        server, [server] { server->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
}

LoopbackBodyServer::~LoopbackBodyServer()
{
    QTcpServer* server = server_.get();
    // The server must be closed on its own thread while that thread's event loop still runs, hence
    // before quit(). After wait() nothing runs there, and the members can be destroyed.
    QMetaObject::invokeMethod(
        server, [server] { server->close(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString LoopbackBodyServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort());
}
