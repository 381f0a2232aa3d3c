/*
 * Serves raw TCP on the loopback address from one thread that polls the listener and the clients
 * together. The constructor opens the listener and starts the thread, and the destructor stops and
 * joins it before closing the listener. The test's thread reads the counters as atomics and the
 * received bytes under the mutex.
 */
#include "raw_tcp_server.h"

#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The zeroed address asks for port 0, so the system picks a free one and getsockname() tells
// which. On failure the result is -1 and `port` is left as it was.
int loopbackListener(quint16& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

RawTcpServer::RawTcpServer(QByteArray reply) : reply_(std::move(reply))
{
    listener_ = loopbackListener(port_);
    if (listener_ < 0) return;
    ::fcntl(listener_, F_SETFL, O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

std::unique_ptr<RawTcpServer> RawTcpServer::resetting()
{
    auto server = std::make_unique<RawTcpServer>();
    // The thread already runs, which is why the flag is atomic; no client knows the port yet.
    server->resets_ = true;
    return server;
}

RawTcpServer::~RawTcpServer()
{
    // run() sees this after at most one poll timeout of about 20 ms.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

QUrl RawTcpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery));
}

QByteArray RawTcpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void RawTcpServer::run()
{
    struct Client {
        int fd;
        bool answered;
    };
    std::vector<Client> clients;
    while (!stopping_) {
        // Built anew each round: entry 0 is the listener and entry i belongs to clients[i - 1].
        std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
        for (const Client& client : clients)
            waiting.push_back({client.fd, POLLIN, 0});
        ::poll(waiting.data(), waiting.size(), 20);

        if (waiting[0].revents & POLLIN) {
            // Takes the whole backlog; the listener is non-blocking, so accept() fails once it is
            // empty instead of hanging the thread.
            while (true) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) break;
                clients.push_back({fd, false});
                ++accepted_;
                ++open_;
            }
        }
        // Clients accepted just now have no entry yet and wait for the next round.
        for (size_t i = 1; i < waiting.size(); ++i) {
            if (!(waiting[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client& client = clients[i - 1];
            char buffer[4096];
            const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(client.fd);
                // Only marked here: erasing inside the loop would shift the clients against their
                // poll entries.
                client.fd = -1;
                --open_;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, qsizetype(got));
            }
            if (resets_) {
                // A zero linger turns the close into a reset.
                const linger abortive{1, 0};
                ::setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                ::close(client.fd);
                client.fd = -1;
                --open_;
                continue;
            }
            // One reply per connection, at its first bytes, even if a request is still incomplete;
            // the connection then stays open until the client closes it.
            if (!client.answered && !reply_.isEmpty()) {
                client.answered = true;
                ::send(client.fd, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
            }
        }
        std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
    }
    for (const Client& client : clients)
        ::close(client.fd);
}

// Gets a port from the system and closes its listener at once; 0 when none could be opened.
quint16 closedLoopbackPort()
{
    quint16 port = 0;
    const int listener = loopbackListener(port);
    if (listener >= 0) ::close(listener);
    return port;
}
