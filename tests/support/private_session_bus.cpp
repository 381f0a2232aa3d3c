/*
 * Starts a separate dbus-daemon, learns its address from its output and opens named connections to
 * it, on which a recording screen-saver service can be registered. The constructor blocks until
 * the address arrives or a wait fails, so running() and error() are settled once it returns.
 */
#include "tests/support/private_session_bus.h"

PrivateSessionBus::PrivateSessionBus()
{
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon as this process's direct child, so the destructor can stop it; the
    // address goes to descriptor 1, standard output.
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    // Output may come in pieces, so reading goes on until a full line, a 5-second silence or the
    // daemon's exit.
    QByteArray line;
    while (!line.contains('\n') && daemon_.waitForReadyRead(5000)) line += daemon_.readAllStandardOutput();
    address_ = QString::fromUtf8(line).trimmed();
    if (address_.isEmpty()) error_ = QStringLiteral("dbus-daemon gave no address");
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(address_, name);
}

bool RecordingScreenSaver::registerOn(QDBusConnection bus)
{
    // Kept for sendHeldReplies(), which runs outside any D-Bus call.
    bus_ = bus;
    return bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
           bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this, QDBusConnection::ExportAllSlots);
}

uint RecordingScreenSaver::Inhibit(const QString& application, const QString& reason)
{
    Q_UNUSED(application);
    Q_UNUSED(reason);
    calls.append(QStringLiteral("Inhibit"));
    const uint cookie = nextCookie_++;
    if (holdReplies) {
        // Stops Qt from answering by itself, so the 0 returned below is not sent. The reply is
        // made now because message() is valid only during the call.
        setDelayedReply(true);
        held_.append(message().createReply(QVariant::fromValue(cookie)));
        return 0;
    }
    return cookie;
}

void RecordingScreenSaver::UnInhibit(uint cookie)
{
    calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
}

void RecordingScreenSaver::sendHeldReplies()
{
    for (const QDBusMessage& reply : std::as_const(held_)) bus_->send(reply);
    held_.clear();
}
