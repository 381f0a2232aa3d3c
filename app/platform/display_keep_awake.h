#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the display awake while something plays: org.freedesktop.ScreenSaver's Inhibit and
// UnInhibit on the session bus. Requests are fire and forget; at most one inhibition is held.
// Without a bus, or with no screensaver service on it, nothing happens beyond one console line.
class DisplayKeepAwake : public QObject {
    Q_OBJECT
public:
    // The process's one, on the session bus that DBUS_SESSION_BUS_ADDRESS names (none when unset).
    static DisplayKeepAwake* instance();

    // Connects to the bus at that address; an empty address means no bus.
    explicit DisplayKeepAwake(const QString& busAddress, QObject* parent = nullptr);
    ~DisplayKeepAwake() override;

    // True keeps the display on, false lets it sleep again.
    void set(bool on);

    bool wanted() const { return wanted_; }
    // The cookie of the inhibition held now.
    std::optional<uint> cookie() const { return cookie_; }
    // An Inhibit has been sent and not answered yet.
    bool inhibiting() const { return inhibiting_; }

signals:
    // After each answer of the service (tests wait for it).
    void settled();

private:
    void inhibit();
    void release(uint cookie);
    void report(const QString& what, const QString& error);

    QString connectionName_;
    std::optional<QDBusConnection> bus_;
    bool wanted_ = false;
    bool inhibiting_ = false;
    std::optional<uint> cookie_;
    bool reported_ = false;
};
