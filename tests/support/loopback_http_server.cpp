/*
 * An HTTP server for tests, whose connections live in a worker object on a thread of its own.
 * Public methods called by a test reach the sockets only through blocking calls queued to that
 * worker; routes and noted requests are shared under one mutex. For each connection the worker
 * gathers one request, gets the response from handle(), writes the head and feeds the body through
 * sendBody, which can pause, stall, reset or close early. With TLS only the way connections arrive
 * differs. UnansweredPort stands apart and uses plain system sockets to keep a listen queue full.
 */
#include "loopback_http_server.h"

#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>

#include "tests/support/test_tls.h"
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

// Stored names are already lower-cased by the parser, so only the argument needs lowering. The
// first of several equal headers wins, and a missing one gives an empty array, which toLongLong()
// turns into 0 for requests without a content-length.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers)
        if (key == lower) return value;
    return {};
}

HttpResponse HttpResponse::text(QByteArray body, int status)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

HttpResponse& HttpResponse::withHeader(QByteArray name, QByteArray value)
{
    // Adds and does not replace: the same name given twice is sent as two header lines.
    headers.append({std::move(name), std::move(value)});
    return *this;
}

QByteArray gzipBytes(const QByteArray& plain)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    // Room for the worst case, so that the single Z_FINISH call below can take the whole input
    // without a loop that grows the buffer.
    out.resize(int(deflateBound(&stream, uLong(plain.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Expects the head without its closing blank line. It fails only when the first line has fewer
// than two words; the HTTP version is not looked at.
bool parseRequestHead(const QByteArray& head, HttpRequest& request)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return false;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() < 2) return false;
    request.method = first[0];
    request.target = first[1];
    // Routes match on the path alone: for "/list?page=2" the target stays whole and the path
    // becomes "/list".
    const int query = request.target.indexOf('?');
    request.path = query < 0 ? request.target : request.target.left(query);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

} // namespace

// Lives on the server thread: accepts connections, reads one request each and writes the
// answer on a timer so that slow and stalled bodies are possible.
class LoopbackHttpWorker : public QObject {
public:
    explicit LoopbackHttpWorker(LoopbackHttpServer* owner, const TestTlsIdentity* tls = nullptr)
        : owner_(owner), tls_(tls)
    {
    }

    // Must run on the worker's thread, because the server and its sockets belong to the thread
    // that creates them. Returns the port, or 0 when listening failed.
    quint16 start()
    {
        if (tls_) {
            // Connections come out of the server once their handshake is done.
            auto* server = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(tls_->certificate);
            configuration.setPrivateKey(tls_->key);
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(configuration);
            // One signal can stand for several waiting connections, hence the loop. server_ is
            // assigned before listen() is called, so it is set by the time a signal can arrive.
            connect(server, &QSslServer::pendingConnectionAvailable, this, [this] {
                while (QTcpSocket* socket = server_->nextPendingConnection()) accept(socket);
            });
            server_ = server;
        } else {
            server_ = new QTcpServer(this);
            connect(server_, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket* socket = server_->nextPendingConnection()) accept(socket);
            });
        }
        return server_->listen(QHostAddress::LocalHost, 0) ? server_->serverPort() : 0;
    }

    bool listen(quint16 port)
    {
        // Already listening counts as success, so switching on twice does no harm.
        return server_->isListening() || server_->listen(QHostAddress::LocalHost, port);
    }
    // Stops new connections only; those already accepted go on to their end.
    void close() { server_->close(); }

    void stop()
    {
        if (server_) server_->close();
        // abort() makes a socket emit disconnected, which asks for deleteLater(). That deletion
        // waits for the event loop, so the pointers in this list stay valid throughout the loop.
        const auto sockets = findChildren<QTcpSocket*>();
        for (QTcpSocket* socket : sockets) socket->abort();
    }

private:
    void accept(QTcpSocket* socket)
    {
        socket->setParent(this);
        // A request may arrive in several pieces. The lambda shares ownership of the buffer, so it
        // lives as long as the connection to the signal.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Once a request has been answered, further bytes on the same connection are ignored.
            if (buffer->isEmpty() || socket->property("answered").toBool()) return;
            const int headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            HttpRequest request;
            if (!parseRequestHead(buffer->left(headEnd), request)) {
                socket->abort();
                return;
            }
            // With the blank line at 50 and a length of 10, the body starts at 54 and the request
            // is complete at 64 bytes. Until then the next readyRead tries again.
            const qint64 length = request.header("content-length").toLongLong();
            if (buffer->size() - (headEnd + 4) < length) return;
            request.body = buffer->mid(headEnd + 4, length);
            socket->setProperty("answered", true);
            // The test's handler runs right here on the server thread, so a handler that blocks
            // holds up every other connection as well.
            answer(socket, request, owner_->handle(request));
        });
    }

    void answer(QTcpSocket* socket, const HttpRequest& request, HttpResponse response)
    {
        // Compression comes first, so a range below cuts the compressed bytes and Content-Length
        // counts them too.
        QByteArray body = response.gzip ? gzipBytes(response.body) : response.body;
        int status = response.status;
        QList<QPair<QByteArray, QByteArray>> headers = response.headers;
        if (response.gzip) headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        if (response.honourRange) {
            headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
            const QByteArray range = request.header("range");
            if (range.startsWith("bytes=")) {
                const QByteArray spec = range.mid(6);
                const qint64 from = spec.left(spec.indexOf('-')).toLongLong();
                if (from >= body.size() && !body.isEmpty()) {
                    status = 416;
                    headers.append({"Content-Range", "bytes */" + QByteArray::number(body.size())});
                    body.clear();
                } else {
                    status = 206;
                    headers.append({"Content-Range", "bytes " + QByteArray::number(from) + "-" +
                                                         QByteArray::number(body.size() - 1) + "/" +
                                                         QByteArray::number(body.size())});
                    body = body.mid(from);
                }
            }
        }

        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) + "\r\n";
        for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
        // Content-Length announces the full body even when a stall, reset or early close will cut
        // it short; that is how a client can tell that bytes are missing.
        if (response.chunkedEncoding)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!response.closeDelimited)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";

        // The client may leave during a delay and the socket be deleted. The QPointer then turns
        // null, and each delayed step checks it before writing.
        QPointer<QTcpSocket> guard(socket);
        auto send = [this, guard, head, body, response]() {
            if (!guard) return;
            guard->write(head);
            if (body.isEmpty() && response.stallAfterBytes < 0 && response.resetAfterBytes < 0 &&
                response.closeAfterBytes < 0) {
                finish(guard, response);
                return;
            }
            sendBody(guard, body, 0, response);
        };
        if (response.headerDelayMs > 0)
            QTimer::singleShot(response.headerDelayMs, this, send);
        else
            send();
    }

    // Sends the body from offset and may return halfway. The timer or signal that continues it
    // calls this again with the new offset, so all the state travels in the arguments.
    void sendBody(QPointer<QTcpSocket> socket, QByteArray body, qint64 offset, HttpResponse response)
    {
        if (!socket) return;
        // The smallest limit that is set decides how much goes out: 1000 bytes with
        // stallAfterBytes at 300 stop at 300.
        qint64 limit = body.size();
        if (response.stallAfterBytes >= 0) limit = std::min(limit, response.stallAfterBytes);
        if (response.resetAfterBytes >= 0) limit = std::min(limit, response.resetAfterBytes);
        if (response.closeAfterBytes >= 0) limit = std::min(limit, response.closeAfterBytes);
        while (offset < limit) {
            // Waiting on the window applies only without a chunk delay, since the delay already
            // spreads the writes.
            if (response.sendWindow > 0 && response.chunkDelayMs == 0 &&
                socket->bytesToWrite() >= response.sendWindow) {
                // Paced: go on once the socket has passed some of it to the system.
                auto resume = std::make_shared<QMetaObject::Connection>();
                *resume = connect(socket, &QTcpSocket::bytesWritten, this,
                                  [this, socket, body, offset, response, resume] {
                                      // Must fire once only: left connected, each later
                                      // bytesWritten would send the body again from this same
                                      // offset. The handle sits in a shared pointer because it
                                      // exists only after the lambda has been made.
                                      disconnect(*resume);
                                      sendBody(socket, body, offset, response);
                                  });
                return;
            }
            // Without a chunk size the window sets the piece: 200000 bytes with a window of 65536
            // go out as three full pieces and one of 3392. With neither, everything up to the
            // limit is one write.
            const qint64 step = response.chunkSize > 0    ? response.chunkSize
                                : response.sendWindow > 0 ? response.sendWindow
                                                          : limit - offset;
            const qint64 size = std::min<qint64>(step, limit - offset);
            const QByteArray piece = body.mid(offset, size);
            if (response.chunkedEncoding)
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                socket->write(piece);
            socket->flush();
            offset += size;
            // No pause follows the last piece: 250 bytes in chunks of 100 make three writes and
            // two pauses.
            if (response.chunkDelayMs > 0 && offset < limit) {
                QTimer::singleShot(response.chunkDelayMs, this, [this, socket, body, offset, response] {
                    sendBody(socket, body, offset, response);
                });
                return;
            }
        }
        // A limit at or beyond the body size changes nothing, and the body ends normally. When
        // several limits are set, the ending is chosen in the order reset, stall, close.
        if (response.resetAfterBytes >= 0 && response.resetAfterBytes < body.size()) {
            // Linger 0: closing sends a reset instead of an orderly end.
            socket->flush();
            const linger reset{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->abort();
            return;
        }
        if (response.stallAfterBytes >= 0 && response.stallAfterBytes < body.size())
            return; // stalled: the socket stays open until the client gives up
        if (response.closeAfterBytes >= 0 && response.closeAfterBytes < body.size()) {
            socket->disconnectFromHost(); // an orderly end before the announced length
            return;
        }
        finish(socket, response);
    }

    void finish(QPointer<QTcpSocket> socket, const HttpResponse& response)
    {
        if (!socket) return;
        // The zero-length chunk marks a complete body. The reset, stall and early close paths
        // return before this, so a chunked client sees the body as cut off.
        if (response.chunkedEncoding) socket->write("0\r\n\r\n");
        // Qt closes only after the bytes still waiting in the socket have been written, so the end
        // of the body is not lost.
        socket->disconnectFromHost();
    }

    LoopbackHttpServer* owner_;
    const TestTlsIdentity* tls_ = nullptr;
    QTcpServer* server_ = nullptr;
};

LoopbackHttpServer::LoopbackHttpServer()
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("loopback-http"));
    worker_ = new LoopbackHttpWorker(this);
    // The worker has no parent, because Qt refuses to move an object with a parent to another
    // thread.
    worker_->moveToThread(thread_);
    thread_->start();
    // Blocks until the worker listens, so port_ is final before a test can call port() or url(),
    // which read it without the lock.
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->start(); }, Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::LoopbackHttpServer(const TestTlsIdentity& tls) : https_(true)
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("loopback-https"));
    // The worker keeps a bare pointer but reads it only in start(), which ends before this
    // constructor returns, so the identity need not live longer than that.
    worker_ = new LoopbackHttpWorker(this, &tls);
    worker_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->start(); }, Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The worker's sockets and timers belong to its thread, so it is stopped and deleted there.
    // The thread must still run its event loop for this, which is why quit() comes afterwards.
    QMetaObject::invokeMethod(worker_, [this] {
        worker_->stop();
        delete worker_;
    }, Qt::BlockingQueuedConnection);
    thread_->quit();
    // A QThread must not be deleted while it is running.
    thread_->wait();
    delete thread_;
}

void LoopbackHttpServer::route(const QByteArray& path, HttpHandler handler)
{
    QMutexLocker lock(&mutex_);
    routes_[path] = std::move(handler);
}

void LoopbackHttpServer::route(const QByteArray& path, const HttpResponse& fixed)
{
    // The response is captured by copy, so the caller's object may change or go away afterwards.
    route(path, [fixed](const HttpRequest&) { return fixed; });
}

void LoopbackHttpServer::setListening(bool on)
{
    // Call this from the test's thread, not from a handler: a blocking queued call to an object on
    // the calling thread would deadlock.
    QMetaObject::invokeMethod(worker_, [this, on] {
        if (on)
            worker_->listen(port_);
        else
            worker_->close();
    }, Qt::BlockingQueuedConnection);
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const
{
    // The path goes in last, because an escape such as %20 in it would look like a place marker to
    // a later arg().
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(https_ ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port_)
                    .arg(pathAndQuery));
}

QList<HttpRequest> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&mutex_);
    // A copy made under the lock, so the test can walk it while new requests keep arriving.
    return requests_;
}

int LoopbackHttpServer::requestCount(const QByteArray& path) const
{
    QMutexLocker lock(&mutex_);
    int count = 0;
    for (const HttpRequest& request : requests_)
        if (request.path == path) ++count;
    return count;
}

HttpResponse LoopbackHttpServer::handle(const HttpRequest& request)
{
    // The handler is copied under the lock and called after it is released, so it may itself call
    // route() or requestCount(), which take the same mutex. The request is noted first, so those
    // without a route are counted too.
    HttpHandler handler;
    {
        QMutexLocker lock(&mutex_);
        requests_.append(request);
        auto it = routes_.find(request.path);
        if (it == routes_.end()) it = routes_.find("*");
        if (it != routes_.end()) handler = it->second;
    }
    if (!handler) return HttpResponse::text("not found", 404);
    return handler(request);
}

UnansweredPort::UnansweredPort()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system choose. getsockname then writes the chosen port back into
    // address, which the connects below reuse. If a step fails, port_ stays 0.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Connections nobody accepts fill the queue; the first one that does not complete shows it
    // is full.
    for (int i = 0; i < 16; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (filler < 0) break;
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        // Kept before the connect, so the destructor closes each filler, also the last one that is
        // still trying. Closing them earlier could free places in the queue.
        fillers_.append(filler);
        if (::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
        // A non-blocking connect reports its result by making the socket writable. A poll that
        // ends with 0 after 200 ms means the connection did not complete.
        pollfd waiting{filler, POLLOUT, 0};
        if (::poll(&waiting, 1, 200) == 0) break; // still trying: the queue is full
    }
}

UnansweredPort::~UnansweredPort()
{
    for (const int filler : std::as_const(fillers_))
        ::close(filler);
    if (listener_ >= 0) ::close(listener_);
}

QUrl UnansweredPort::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery));
}
