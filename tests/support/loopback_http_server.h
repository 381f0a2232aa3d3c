#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

class QThread;
class LoopbackHttpWorker;
struct TestTlsIdentity;

// What a test's handler sees of one request. Header names are lower-cased.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QByteArray path;    // without the query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    QUrl url() const { return QUrl(QString::fromUtf8(target)); }
};

// How the server answers. Defaults give a plain 200 with a Content-Length body.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool gzip = false;            // compress the body and send Content-Encoding: gzip
    bool chunkedEncoding = false; // Transfer-Encoding: chunked instead of Content-Length
    bool closeDelimited = false;  // neither: the body ends where the connection closes
    int chunkSize = 0;            // bytes per write; 0 sends the body in one write
    int chunkDelayMs = 0;         // pause between writes
    int headerDelayMs = 0;        // pause before the status line
    qint64 stallAfterBytes = -1;  // stop after this many body bytes and keep the socket open
    qint64 resetAfterBytes = -1;  // reset the connection (RST) after this many body bytes
    qint64 closeAfterBytes = -1;  // close the connection in order (FIN) after this many body bytes
    bool honourRange = false;     // answer "Range: bytes=N-" with 206 and the rest of the body
    qint64 sendWindow = 0;        // > 0: at most this many bytes wait in the socket (big bodies)

    static HttpResponse text(QByteArray body, int status = 200);
    HttpResponse& withHeader(QByteArray name, QByteArray value);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// An HTTP/1.1 server on 127.0.0.1 with a port chosen by the system, running on its own thread
// so it keeps answering while a test blocks its own thread. Each connection serves one request
// and closes. Requests for a path without a route get 404. Given a TLS identity it speaks https.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    explicit LoopbackHttpServer(const TestTlsIdentity& tls);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Exact path match (query ignored); "*" answers every path without its own route.
    void route(const QByteArray& path, HttpHandler handler);
    void route(const QByteArray& path, const HttpResponse& fixed);

    quint16 port() const { return port_; }
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // While off, the port is closed and connections are refused; on again, the same port listens.
    void setListening(bool on);

    QList<HttpRequest> requests() const;
    int requestCount(const QByteArray& path) const;

    // Called on the server thread.
    HttpResponse handle(const HttpRequest& request);

private:
    mutable QMutex mutex_;
    std::map<QByteArray, HttpHandler> routes_;
    QList<HttpRequest> requests_;
    quint16 port_ = 0;
    bool https_ = false;
    QThread* thread_ = nullptr;
    LoopbackHttpWorker* worker_ = nullptr;
};

// A port on 127.0.0.1 that never completes a connection: its listen queue is kept full, so the
// system drops every further connection request and a client waits until its own limit (an
// unreachable host, without leaving the machine).
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    quint16 port() const { return port_; }
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

private:
    int listener_ = -1;
    QList<int> fillers_;
    quint16 port_ = 0;
};

// Gzip of a byte string, for bodies and for cache files in tests.
QByteArray gzipBytes(const QByteArray& plain);
