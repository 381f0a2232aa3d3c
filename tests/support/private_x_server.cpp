#include "tests/support/private_x_server.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

bool PrivateXServer::requested()
{
    return qgetenv("VEXILO_TEST_X_SERVER") == "private";
}

bool PrivateXServer::start()
{
    int ends[2];
    if (pipe(ends) != 0) {
        error_ = QStringLiteral("pipe failed");
        return false;
    }
    const QByteArray fd = QByteArray::number(ends[1]);
    const pid_t child = fork();
    if (child < 0) {
        error_ = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        // Quiet unless something goes wrong; the test's own output stays readable.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = child;
    close(ends[1]);
    // Xvfb writes the display number and a line feed once it accepts clients.
    QByteArray number;
    for (;;) {
        pollfd wait{ends[0], POLLIN, 0};
        if (poll(&wait, 1, 20000) <= 0) break;
        char c = 0;
        const ssize_t got = read(ends[0], &c, 1);
        if (got <= 0 || c == '\n') break;
        number.append(c);
    }
    close(ends[0]);
    bool ok = false;
    number.toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    qputenv("DISPLAY", ":" + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("WAYLAND_DISPLAY");
    // Shader caches of Qt and Mesa are not the program's files: kept out of its folders.
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    return true;
}

PrivateXServer::~PrivateXServer()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}
