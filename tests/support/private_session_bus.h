#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// A dbus-daemon of the test's own (never the machine's session bus), stopped with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    QString error() const { return error_; }

    // A connection of the test's own to the bus, named `name`.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    QString error_;
};

// Answers as org.freedesktop.ScreenSaver and records the calls: "Inhibit" and "UnInhibit <cookie>".
// Cookies count up from 7. With holdReplies set, Inhibit's answers wait for sendHeldReplies.
class RecordingScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Registers the service and its object on the connection; false when the name is taken.
    bool registerOn(QDBusConnection bus);

    QStringList calls;
    bool holdReplies = false;
    void sendHeldReplies();

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    uint nextCookie_ = 7;
    QList<QDBusMessage> held_;
    std::optional<QDBusConnection> bus_;
};
