/*
 * Asks the desktop's screensaver service over D-Bus to hold off, and withdraws the request when it
 * is no longer wanted. Calls are asynchronous: set() records the wish, and the answer to Inhibit
 * is checked against that wish when it arrives. The cookie from that answer is what UnInhibit must
 * send back. A failed call is reported but not retried until set() is called again.
 */
#include "app/platform/display_keep_awake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

#include <utility>

#include "core/util/console_log.h"

namespace {

const QString keepAwakeService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString keepAwakePath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString keepAwakeInterface = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

DisplayKeepAwake* DisplayKeepAwake::instance()
{
    // Parented to the application object, so the first call must come after that object is made.
    static DisplayKeepAwake* keepAwake = new DisplayKeepAwake(
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QCoreApplication::instance());
    return keepAwake;
}

DisplayKeepAwake::DisplayKeepAwake(const QString& busAddress, QObject* parent) : QObject(parent)
{
    if (busAddress.isEmpty()) return;
    // Connections are registered by name, and a repeated name would return the existing one; the
    // UUID gives each object its own.
    connectionName_ = QStringLiteral("vexilo-keep-awake-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    if (bus.isConnected())
        bus_ = bus;
    else
        QDBusConnection::disconnectFromBus(connectionName_);
}

DisplayKeepAwake::~DisplayKeepAwake()
{
    // The inhibition ends with the connection anyway; say so while the bus is still there.
    if (bus_ && cookie_) {
        QDBusMessage call = QDBusMessage::createMethodCall(keepAwakeService, keepAwakePath, keepAwakeInterface,
                                                           QStringLiteral("UnInhibit"));
        call << *cookie_;
        bus_->send(call);
    }
    // Drops this reference first, since a connection closes only when no QDBusConnection refers to
    // it any more.
    bus_.reset();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void DisplayKeepAwake::set(bool on)
{
    wanted_ = on;
    if (!bus_) {
        report(QStringLiteral("sin bus de sesión"), QString());
        return;
    }
    if (on) {
        // On, off and on again before the answer sends a single Inhibit, and its cookie is kept
        // because wanted_ is true by then.
        if (!cookie_ && !inhibiting_) inhibit();
        return;
    }
    // A release while Inhibit is unanswered is done when the answer comes.
    if (cookie_) release(*std::exchange(cookie_, std::nullopt));
}

void DisplayKeepAwake::inhibit()
{
    QDBusMessage call = QDBusMessage::createMethodCall(keepAwakeService, keepAwakePath, keepAwakeInterface,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("Vexilon") << QStringLiteral("Reproduciendo vídeo");
    inhibiting_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        // Deleted later because the watcher is still emitting its own signal here.
        watcher->deleteLater();
        inhibiting_ = false;
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            report(QStringLiteral("no se pudo mantener la pantalla encendida"), reply.error().message());
        } else if (wanted_) {
            cookie_ = reply.value();
        } else {
            // Playback stopped while the call was under way, so the new inhibition is given back
            // at once and cookie_ stays empty.
            release(reply.value());
        }
        emit settled();
    });
}

void DisplayKeepAwake::release(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(keepAwakeService, keepAwakePath, keepAwakeInterface,
                                                       QStringLiteral("UnInhibit"));
    // Must stay a uint: D-Bus matches argument types, and the service expects an unsigned 32-bit
    // cookie.
    call << cookie;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError())
            report(QStringLiteral("no se pudo soltar la pantalla"), reply.error().message());
        emit settled();
    });
}

void DisplayKeepAwake::report(const QString& what, const QString& error)
{
    // One line per process: a desktop without the service would repeat it on every pause.
    if (reported_) return;
    reported_ = true;
    consoleLine(QStringLiteral("Pantalla activa: ") + what + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
}
