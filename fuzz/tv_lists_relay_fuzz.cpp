// Fuzz target for the relay's answers to the television (libFuzzer): scripts/fuzz.sh
// tv_lists_relay. A loopback server answers every request with the input after its first byte
// as the body; the first byte picks the request (open, poll or result) and the status (200,
// 404, 500 or 302). Checked: every answer gives a result, TvListsHttpException or
// TvListsRelayError (nothing else escapes), and no crash or sanitizer report.
#include "app/tv_lists/tv_lists_tv_api.h"
#include "fuzz/fuzz_seeds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <cstdlib>

namespace {

// Answers each request, once its body has arrived, with `answer` and closes the connection.
class RelayFuzzServer : public QObject {
public:
    RelayFuzzServer()
    {
        // The loop drains the queue, because one newConnection signal may stand for several
        // pending sockets.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Qt makes the sockets children of the server, which lives through the whole run,
                // so without this each input would leave one behind.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray answer;

private:
    // Runs on each arrival of data and gathers the request in a property of the socket, since
    // headers and body may come in pieces. It returns without answering until the blank line and
    // the announced body are there.
    void serve(QTcpSocket* socket)
    {
        QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
        socket->setProperty("seen", seen);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : seen.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // With the blank line at offset 60 and a Content-Length of 20, the answer waits for 60 + 4
        // + 20 = 84 bytes. Without that header the length stays 0 and the headers alone suffice.
        if (seen.size() < end + 4 + length) return;
        socket->setProperty("seen", QByteArray());
        socket->write(answer);
        // Bytes still waiting to be written go out before the socket closes, so the answer is not
        // cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// Set once at start-up, before the first input, and shared by the inputs, which change just its
// answer.
RelayFuzzServer* relayServer = nullptr;

// The api is taken by value, so the coroutine keeps its own copy across suspensions. The flag
// belongs to the caller, which must keep it alive until it turns true.
QCoro::Task<void> relayRequest(TvListsTvApi api, int operation, bool* done)
{
    try {
        if (operation == 0) {
            auto opening = api.open(QStringLiteral("0123"), QStringLiteral("linux"), QStringLiteral("es"));
            const TvListsOpened opened = co_await std::move(opening);
            // An accepted opening must carry a token, an http or https address and an interval
            // from 1 to 60 seconds, whatever the body said.
            if (opened.tvToken.isNull() || !opened.url.startsWith(QLatin1String("http"))) std::abort();
            if (opened.interval < std::chrono::seconds(1) || opened.interval > std::chrono::seconds(60)) std::abort();
        } else if (operation == 1) {
            auto polling = api.poll(QStringLiteral("token"));
            co_await std::move(polling);
        } else {
            auto posting = api.result(QStringLiteral("token"), 1, QStringLiteral("B"), std::nullopt);
            co_await std::move(posting);
        }
    } catch (const TvListsHttpException&) {
    } catch (const TvListsRelayError&) {
    } catch (...) {
        std::abort();
    }
    *done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const char* const statuses[] = {"200 OK", "404 Not Found", "500 Internal Server Error", "302 Found"};
    // The remainder by 3 picks the request and the quotient the status. A first byte of 7 gives 7
    // % 3 = 1, a poll, and 7 / 3 = 2, status 500.
    const char* status = statuses[(data[0] / 3) % 4];
    // The length is taken from the body itself, so the fuzzed part is the content and not the HTTP
    // framing. The Location header matters for the 302 answer.
    relayServer->answer = QByteArray("HTTP/1.1 ") + status +
                          "\r\nContent-Type: application/json\r\nLocation: http://127.0.0.1:1/x\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const TvListsTvApi api(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(relayServer->port())),
                           std::chrono::milliseconds(5000));
    bool done = false;
    auto request = relayRequest(api, data[0] % 3, &done);
    QElapsedTimer waited;
    waited.start();
    while (!done) {
        // Client and server share this thread, so neither side advances unless events are
        // processed here.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (waited.elapsed() > 10000) std::abort(); // the request's own limit failed
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Sockets and their signals need an application object, so it comes before the server. Being
    // static, it outlives this function, as does the argc it refers to.
    static QCoreApplication application(*argc, *argv);
    relayServer = new RelayFuzzServer;
    // The tests' answers.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) + R"({"tv_token":"t0k","url":"https://tv.example/p","interval":3,"expires_in":600})",
         QByteArray("\1") + R"({"changes":[{"n":1,"blob":5},{"n":"2","blob":"x"},{"n":1e300,"blob":"a"},)"
                            R"({"n":7,"blob":"AAAA"},7],"phone":true})",
         QByteArray("\4") + R"({"error":"busy"})", QByteArray("\7") + R"({"error":3})",
         QByteArray("\1") + "hello"});
    return 0;
}
