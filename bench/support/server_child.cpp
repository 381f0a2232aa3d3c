/*
 * Forks a child that runs the server and reports back over a pipe: a 4-byte length, then that many
 * bytes of info. The parent's constructor blocks until the report is complete or the pipe ends,
 * and counts the child as started only if every announced byte came.
 */
#include "bench/support/server_child.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

ServerChild::ServerChild(int argc, char** argv, const std::function<void(const Ready& ready)>& serve)
{
    int ends[2];
    if (pipe(ends) != 0) return;
    m_child = fork();
    if (m_child < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (m_child == 0) {
        close(ends[0]);
        QCoreApplication app(argc, argv);
        serve([&app, reply = ends[1]](const void* info, size_t size) {
            const quint32 length = quint32(size);
            if (write(reply, &length, sizeof length) != sizeof length ||
                write(reply, info, size) != ssize_t(size))
                _exit(1);
            close(reply);
            app.exec();
            _exit(0);
        });
        _exit(1); // `serve` never called `ready`
    }
    // The parent must close its own write end, or `read` would wait forever on a child that died
    // without reporting.
    close(ends[1]);
    quint32 length = 0;
    if (read(ends[0], &length, sizeof length) == sizeof length && length < (1u << 20)) {
        m_info.resize(qsizetype(length));
        qsizetype got = 0;
        while (got < m_info.size()) {
            const ssize_t n = read(ends[0], m_info.data() + got, size_t(m_info.size() - got));
            if (n <= 0) break;
            got += n;
        }
        m_started = got == m_info.size();
    }
    close(ends[0]);
    // Also reaps a child that failed to report, so no zombie is left.
    if (!m_started) stop();
}

void ServerChild::stop()
{
    if (m_child <= 0) return;
    kill(m_child, SIGTERM);
    waitpid(m_child, nullptr, 0);
    m_child = -1;
}
