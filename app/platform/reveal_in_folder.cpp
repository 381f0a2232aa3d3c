/*
 * Shows a file in the file manager by choosing a launcher call from the system's name.
 * revealInFolder is a coroutine that awaits the launcher, either the one passed in or the shared
 * system one, and gives back its answer. On Linux a failed D-Bus request falls through to a
 * program run; on the other systems there is a single attempt.
 */
#include "app/platform/reveal_in_folder.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <chrono>

namespace {

class SystemRevealLauncher final : public RevealLauncher {
public:
    QCoro::Task<bool> run(QString program, QStringList arguments) override
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program's normal output is discarded, while its errors go to this process's own
        // error stream.
        process.setStandardOutputFile(QProcess::nullDevice());
        auto starting = qCoro(process).start(program, arguments);
        const bool started = co_await std::move(starting);
        if (!started) co_return false;
        auto finishing = qCoro(process).waitForFinished(std::chrono::seconds(30));
        // The outcome of the wait is not looked at: a nonzero exit code, or a program still
        // running after 30 seconds, also gives true.
        co_await std::move(finishing);
        co_return true;
    }

    QCoro::Task<bool> showItem(QString fileUri) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) co_return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id, here left empty.
        call << QStringList{fileUri} << QString();
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, 5000));
        // Await the signal only while the reply is pending; one emitted before the wait began
        // would never resume the coroutine.
        if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_return !watcher.isError();
    }
};

} // namespace

RevealLauncher& systemRevealLauncher()
{
    static SystemRevealLauncher launcher;
    return launcher;
}

QString currentOsName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QCoro::Task<bool> revealInFolder(QString path, QString os, RevealLauncher* launcher)
{
    // The path and the name are held by value across the waits, but the launcher is only pointed
    // to and must live until the task ends.
    RevealLauncher& launch = launcher ? *launcher : systemRevealLauncher();
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    // An exception from a launcher call ends in the final false, as an unknown system name does.
    try {
        if (os == QLatin1String("windows")) {
            auto running = launch.run(QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), path});
            co_return co_await std::move(running);
        }
        if (os == QLatin1String("macos")) {
            auto running = launch.run(QStringLiteral("open"), {QStringLiteral("-R"), absolute});
            co_return co_await std::move(running);
        }
        if (os == QLatin1String("linux")) {
            auto showing = launch.showItem(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded));
            if (co_await std::move(showing)) co_return true;
            // Opens the folder, here "/tmp", without selecting the file.
            auto running = launch.run(QStringLiteral("xdg-open"), {file.absolutePath()});
            co_return co_await std::move(running);
        }
    } catch (...) {
    }
    co_return false;
}
