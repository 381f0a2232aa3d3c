/*
 * Keeps a parental PIN and decides whether adult-labelled channels are restricted at the moment.
 * Unlocking, changing and disabling all pass through check, which also counts failed attempts; the
 * PIN and that count are kept in a key-value store and mirrored in memory. A successful unlock
 * sets a deadline and starts a timer that announces its end. The store operations are awaited, so
 * members can change at each co_await, and several steps copy or retest them for that reason.
 * askForPin and answerPin link code that needs an unlock with whoever shows the question.
 */
#include "app/parental/parental_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

#include "app/l10n/app_localizations.h"
#include "core/models/channel.h"
#include "core/organize/adult_label.h"

namespace {

// Both names are the keys of persisted data: renaming one would leave values already stored
// unread.
const QString parentalPinKey = QStringLiteral("parental_pin");
const QString parentalThrottleKey = QStringLiteral("parental_throttle");

// The returned object owns the pending call: destroying it before the span ends means fire never
// runs.
std::unique_ptr<QObject> parentalQtRelockTimer(std::chrono::milliseconds span, std::function<void()> fire)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(fire));
    timer->start(span);
    return timer;
}

// Tells two empty results apart: absent or empty text means no PIN, while text that gives no
// PinHash also sets unreadable.
std::optional<PinHash> parentalStoredPin(const KeyValueStore& store, bool& unreadable)
{
    unreadable = false;
    const std::optional<QString> text = store.getString(parentalPinKey);
    if (!text || text->isEmpty()) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    try {
        if (document.isObject()) return PinHash::fromJson(document.object());
    } catch (const std::invalid_argument&) {
    }
    unreadable = true;
    return std::nullopt;
}

PinThrottle parentalStoredThrottle(const KeyValueStore& store)
{
    const std::optional<QString> text = store.getString(parentalThrottleKey);
    if (!text) return {};
    QJsonParseError error;
    // Wrapped so that a bare value (a number, a list) parses too and is then refused leniently.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text->toUtf8() + "]", &error);
    // Missing or malformed text gives a fresh throttle. Empty text becomes "[]", which parses, and
    // its element 0 is an undefined value.
    if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
    return PinThrottle::fromJson(document.array().at(0));
}

QString parentalJsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString pinFailureMessage(const AppLocalizations& l10n, const PinCheck& check)
{
    if (!check.isLockedOut()) return l10n.pinWrongAttempts(check.attemptsLeft);
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(check.retryAfter).count();
    // Minutes are rounded up, so 60 seconds show as 1 and 61 as 2. Below a minute, a remainder
    // under one second shows as 1, not 0.
    if (seconds >= 60) return l10n.pinLockedOutMinutes((seconds + 59) / 60);
    return l10n.pinLockedOutSeconds(std::clamp<qint64>(seconds, 1, 59));
}

// Members are initialized in the order of their declaration, so store_ and clock_ must be declared
// before throttle_, which uses both. The store must not be null.
ParentalController::ParentalController(std::shared_ptr<KeyValueStore> store, AppClock clock,
                                       RelockTimerStart relockTimer, QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(clock ? std::move(clock) : appClock()),
      startRelockTimer_(relockTimer ? std::move(relockTimer) : parentalQtRelockTimer),
      throttle_(parentalStoredThrottle(*store_).cappedAt(clock_()))
{
    pin_ = parentalStoredPin(*store_, storedPinUnreadable_);
}

ParentalController::~ParentalController() = default;

bool ParentalController::locked() const
{
    // The clock decides, not the timer, so a late timer does not prolong the unlock. At the exact
    // deadline the controller is locked again.
    return pin_ && !(unlockedUntil_ && clock_() < *unlockedUntil_);
}

void ParentalController::lock()
{
    if (!pin_) return;
    stopRelockTimer();
    unlockedUntil_.reset();
    emit changed();
}

bool ParentalController::restrictsChannel(const Channel& entry) const
{
    return restrictsLabel(entry.group());
}

bool ParentalController::restrictsLabel(const std::optional<QString>& label) const
{
    return locked() && isAdultLabel(label);
}

QCoro::Task<PinCheck> ParentalController::check(QString pin)
{
    if (!pin_) co_return PinCheck::accepted();
    const QDateTime now = clock_();
    throttle_ = throttle_.cappedAt(now);
    // During a lockout even the right PIN is refused, and the attempt is not counted as another
    // failure.
    if (throttle_.isLockedAt(now)) co_return PinCheck{false, 0, throttle_.remainingAt(now)};
    if (ParentalPin::verify(pin, *pin_)) {
        if (throttle_.failures != 0) {
            throttle_ = PinThrottle{};
            auto persisting = persistThrottle();
            co_await std::move(persisting);
        }
        co_return PinCheck::accepted();
    }
    // Changed before the write is awaited: an attempt meanwhile already sees it.
    throttle_ = throttle_.afterFailure(now);
    // throttle_ may change while the write is awaited; the copy makes the result describe this
    // attempt.
    const PinThrottle counted = throttle_;
    auto persisting = persistThrottle();
    co_await std::move(persisting);
    co_return PinCheck{false, counted.failures < freeAttempts ? freeAttempts - counted.failures : 0,
                       counted.remainingAt(now)};
}

QCoro::Task<PinCheck> ParentalController::unlock(QString pin)
{
    auto checking = check(std::move(pin));
    const PinCheck result = co_await std::move(checking);
    // pin_ is tested again because it may have been removed during the await, and check also
    // accepts when there is no PIN.
    if (result.ok && pin_) {
        unlockedUntil_ = clock_().addSecs(unlockPeriod.count());
        // A second unlock starts the full period anew; the earlier timer must not end it early.
        stopRelockTimer();
        relockTimer_ = startRelockTimer_(unlockPeriod, [this] {
            unlockedUntil_.reset();
            emit changed();
        });
        emit changed();
    }
    co_return result;
}

QCoro::Task<void> ParentalController::savePinOrRestore(PinHash created, std::optional<PinHash> before)
{
    pin_ = created;
    // The failure is carried out of the handler in a flag because C++ does not allow co_await
    // inside a catch block.
    bool failed = false;
    try {
        auto persisting = persistPin();
        co_await std::move(persisting);
    } catch (const PinNotSaved&) {
        failed = true;
    }
    if (failed) {
        // Goes back only if pin_ is still the one set here, so a change made during the write is
        // kept.
        if (pin_ == created) pin_ = before;
        auto restoring = restoreStoredPin(before);
        co_await std::move(restoring);
        throw PinNotSaved();
    }
}

QCoro::Task<void> ParentalController::enable(QString pin)
{
    if (pin_) throw std::logic_error("El control parental ya está activo");
    auto saving = savePinOrRestore(ParentalPin::create(pin), std::nullopt);
    // A failed save throws here, leaving the throttle and the unreadable flag as they were.
    co_await std::move(saving);
    stopRelockTimer();
    unlockedUntil_.reset();
    throttle_ = PinThrottle{};
    storedPinUnreadable_ = false;
    auto resetting = persistThrottle();
    co_await std::move(resetting);
    emit changed();
}

QCoro::Task<PinCheck> ParentalController::changePin(QString current, QString next)
{
    // Checked before the current PIN is tried, so a malformed new one costs no attempt.
    if (!ParentalPin::isValidFormat(next))
        throw std::invalid_argument("next: El PIN debe tener de 4 a 8 dígitos");
    auto checking = check(std::move(current));
    const PinCheck result = co_await std::move(checking);
    if (result.ok) {
        auto saving = savePinOrRestore(ParentalPin::create(next), pin_);
        co_await std::move(saving);
        emit changed();
    }
    co_return result;
}

QCoro::Task<PinCheck> ParentalController::disable(QString pin)
{
    auto checking = check(std::move(pin));
    const PinCheck result = co_await std::move(checking);
    if (result.ok && pin_) {
        // The PIN stays until its removal is stored: a restart would bring it back otherwise.
        bool failed = false;
        try {
            auto removing = store_->remove(parentalPinKey);
            co_await std::move(removing);
        } catch (const std::exception&) {
            failed = true;
        }
        if (failed) {
            auto restoring = restoreStoredPin(pin_);
            co_await std::move(restoring);
            throw PinNotSaved();
        }
        stopRelockTimer();
        pin_.reset();
        unlockedUntil_.reset();
        throttle_ = PinThrottle{};
        try {
            auto removing = store_->remove(parentalThrottleKey);
            co_await std::move(removing);
        } catch (const std::exception&) {
            // A count left behind is reset when a PIN is set again.
        }
        emit changed();
    }
    co_return result;
}

QCoro::Task<void> ParentalController::persistPin()
{
    if (!pin_) co_return;
    try {
        auto writing = store_->setString(parentalPinKey, parentalJsonText(pin_->toJson()));
        co_await std::move(writing);
    } catch (const std::exception&) {
        // Turns storage errors into the one type that savePinOrRestore catches.
        throw PinNotSaved();
    }
}

QCoro::Task<void> ParentalController::restoreStoredPin(std::optional<PinHash> stored)
{
    try {
        auto restoring = stored ? store_->setString(parentalPinKey, parentalJsonText(stored->toJson()))
                                : store_->remove(parentalPinKey);
        co_await std::move(restoring);
    } catch (const std::exception&) {
        // Expected: the store still cannot write; its copy in memory is right again.
    }
}

QCoro::Task<void> ParentalController::persistThrottle()
{
    // A copy taken now: a later change must not be written by this call half-way.
    const PinThrottle throttle = throttle_;
    // A failed write is ignored: the count in throttle_ still applies while this controller lives.
    try {
        auto writing = store_->setString(parentalThrottleKey, parentalJsonText(throttle.toJson().toObject()));
        co_await std::move(writing);
    } catch (const std::exception&) {
    }
}

void ParentalController::stopRelockTimer()
{
    relockTimer_.reset();
}

QCoro::Task<bool> ParentalController::askForPin(QString message)
{
    if (!locked()) co_return true;
    if (pinPrompt_) {
        // The local copy keeps the callable alive while its task is awaited, even if pinPrompt_ is
        // replaced meanwhile.
        PinPrompt prompt = pinPrompt_;
        auto asking = prompt(std::move(message));
        co_return co_await std::move(asking);
    }
    // With no listener nobody would answer and the wait would not end, so the reply is no.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ParentalController::pinRequested))) co_return false;
    // One dialog at a time: a question still open is answered no when another replaces it.
    if (pinAnswer_) pinAnswer_->complete(false);
    auto answer = AsyncResult<bool>::make();
    // Set before the signal is emitted, since a directly connected listener may call answerPin
    // before emit returns.
    pinAnswer_ = answer;
    emit pinRequested(message);
    auto waiting = answer->wait();
    const std::optional<bool> unlocked = co_await waiting;
    co_return unlocked.value_or(false);
}

void ParentalController::answerPin(bool unlocked)
{
    // Cleared before completing, so code resumed by the answer can ask again, and a repeated
    // answer does nothing. This passes on the answer without changing the lock itself.
    if (auto pending = std::exchange(pinAnswer_, nullptr)) pending->complete(unlocked);
}
