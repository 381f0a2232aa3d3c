#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/platform/app_clock.h"
#include "app/stores/key_value_store.h"
#include "core/parental/parental_pin.h"
#include "core/parental/pin_throttle.h"
#include "core/util/async_result.h"

class AppLocalizations;
class Channel;

// The outcome of one PIN attempt.
struct PinCheck {
    bool ok = false;
    int attemptsLeft = 0; // wrong PINs left before the next lock-out
    std::chrono::milliseconds retryAfter{0};

    bool isLockedOut() const { return retryAfter.count() > 0; }
    static PinCheck accepted() { return PinCheck{true, 0, std::chrono::milliseconds(0)}; }
};

// A PIN change that could not be stored: the PIN stays as stored.
class PinNotSaved : public std::runtime_error {
public:
    PinNotSaved() : std::runtime_error("No se pudo guardar el PIN parental") {}
};

// The text for a refused attempt: the attempts left, or the wait in minutes or seconds.
QString pinFailureMessage(const AppLocalizations& l10n, const PinCheck& check);

// The one judge of adult content. Holds the PIN hash and the wrong-attempt throttle in the store
// ("parental_pin", "parental_throttle") and grants an unlock of 600 s after a right PIN. The
// unlock itself is never stored: a start with a PIN is locked. `locked`, `enabled` and `lock`
// are virtual so that tests of the screens can lock without a PIN.
class ParentalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program entry")
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // A stored PIN could not be read: parental control is off until a new PIN is set.
    Q_PROPERTY(bool storedPinUnreadable READ storedPinUnreadable NOTIFY changed)

public:
    // Shows the PIN dialog with a message; true only after a right PIN unlocked.
    using PinPrompt = std::function<QCoro::Task<bool>(QString message)>;
    // Starts a one-shot timer that calls `fire` after `span`; dropping the handle cancels it.
    using RelockTimerStart =
        std::function<std::unique_ptr<QObject>(std::chrono::milliseconds span, std::function<void()> fire)>;

    static constexpr std::chrono::seconds unlockPeriod{600};
    static constexpr int freeAttempts = 5;

    explicit ParentalController(std::shared_ptr<KeyValueStore> store, AppClock clock = appClock(),
                                RelockTimerStart relockTimer = {}, QObject* parent = nullptr);
    ~ParentalController() override;

    KeyValueStore& store() const { return *store_; }

    // A PIN is set.
    virtual bool enabled() const { return pin_.has_value(); }
    bool storedPinUnreadable() const { return storedPinUnreadable_; }
    // A PIN is set and no unlock runs now (the deadline is compared on every call).
    virtual bool locked() const;
    // Ends a running unlock at once; nothing without a PIN.
    Q_INVOKABLE virtual void lock();
    const PinThrottle& throttle() const { return throttle_; }

    // The lock is on and the entry's group reads as adult.
    bool restrictsChannel(const Channel& entry) const;
    // The lock is on and the label reads as adult.
    bool restrictsLabel(const std::optional<QString>& label) const;

    // A wrong PIN counts even when the count cannot be stored: the lock-out then holds for the
    // session.
    QCoro::Task<PinCheck> unlock(QString pin);
    // Sets the first PIN, locked at once. Throws std::logic_error with a PIN already set and
    // std::invalid_argument for a text that is no PIN.
    QCoro::Task<void> enable(QString pin);
    // Throws std::invalid_argument when `next` is no PIN, before any attempt is counted.
    QCoro::Task<PinCheck> changePin(QString current, QString next);
    QCoro::Task<PinCheck> disable(QString pin);
    // enable, changePin and disable throw PinNotSaved when the store cannot take the PIN (or its
    // removal); the PIN then stays as it was.

    // True at once when not locked; otherwise the one PIN dialog answers: the prompt when one
    // is set, else the window's dialog through `pinRequested`; neither: no.
    QCoro::Task<bool> askForPin(QString message);
    void setPinPrompt(PinPrompt prompt) { pinPrompt_ = std::move(prompt); }
    // The window's dialog closed: true only after it unlocked.
    Q_INVOKABLE void answerPin(bool unlocked);

signals:
    void changed();
    void pinRequested(const QString& message);

private:
    QCoro::Task<PinCheck> check(QString pin);
    // Stores the PIN; throws PinNotSaved, the state in memory is the caller's to restore.
    QCoro::Task<void> persistPin();
    // After a failed write: the store's own copy in memory back to `stored`, so that a later
    // save of another value does not write what the user was told was not saved.
    QCoro::Task<void> restoreStoredPin(std::optional<PinHash> stored);
    // Makes `created` the PIN and stores it; when it cannot be stored, the PIN in memory goes
    // back to `before` and PinNotSaved is thrown.
    QCoro::Task<void> savePinOrRestore(PinHash created, std::optional<PinHash> before);
    // Stores the throttle; a failure leaves it in memory only.
    QCoro::Task<void> persistThrottle();
    void stopRelockTimer();

    std::shared_ptr<KeyValueStore> store_;
    AppClock clock_;
    RelockTimerStart startRelockTimer_;
    std::optional<PinHash> pin_;
    PinThrottle throttle_;
    bool storedPinUnreadable_ = false;
    std::optional<QDateTime> unlockedUntil_;
    std::unique_ptr<QObject> relockTimer_;
    PinPrompt pinPrompt_;
    std::shared_ptr<AsyncResult<bool>> pinAnswer_;
};
