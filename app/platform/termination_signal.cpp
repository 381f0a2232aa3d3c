/*
 * Carries a signal from its handler to the event loop over a socket pair: the handler writes a
 * byte to one end, and a notifier on the other ends the loop.
 */
#include "app/platform/termination_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int terminationSignalPipe[2] = {-1, -1};

void terminationSignalHandler(int)
{
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(terminationSignalPipe[0], &byte, 1);
}

} // namespace

void quitOnTerminationSignal(QCoreApplication& app)
{
    // A second call changes nothing. Should the pair fail to open, the signals keep their earlier
    // handling.
    if (terminationSignalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminationSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(terminationSignalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buffer[16];
        // Reads until empty, which the non-blocking socket reports at once; leftover bytes would
        // wake the notifier again.
        while (::read(terminationSignalPipe[1], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    // Installed last, when the handler already has a socket to write to.
    action.sa_handler = &terminationSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
