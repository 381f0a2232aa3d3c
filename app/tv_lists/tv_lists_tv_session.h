#pragma once

#include "app/tv_lists/tv_lists_tv_api.h"
#include "core/tv_lists/tv_lists_keys.h"
#include "core/tv_lists/tv_lists_messages.h"
#include "core/tv_lists/tv_lists_target.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// The pauses of a session; tests shorten them.
struct TvListsSessionTimes {
    // The relay's "interval" counts in these.
    std::chrono::milliseconds pollUnit{1000};
    // Polls that keep the pairing alive while a change set is applied.
    std::chrono::milliseconds keepAlive{5000};
    // How often `close` looks whether a running poll has finished.
    std::chrono::milliseconds closeStep{200};
};

// The television's side of one pairing with a phone: opens it at the relay, publishes the sealed
// list state, polls for sealed change sets, applies them through the target and answers each
// with a sealed result and a fresh state. One pairing only; a new one needs a new session (and
// so new keys). Signals are always delivered from the event loop, never inside a call.
//
// Close the session (and await it) before destroying it; work still running afterwards stops at
// its next step.
class TvListsTvSession : public QObject {
    Q_OBJECT
public:
    // The platform name this build sends to the relay.
    static constexpr char platformName[] = "linux";

    TvListsTvSession(TvListsTvApi api, std::optional<QString> languageCode, QString platform,
                     TvListsTarget& target, TvListsSessionTimes times = {}, QObject* parent = nullptr);
    ~TvListsTvSession() override;

    // Opens the pairing, publishes the first state and starts polling; throws what the relay
    // request threw.
    QCoro::Task<void> start();
    // The pairing link for the phone (after `start`).
    QString qrUrl() const;
    // Stops polling, waits for a running poll to finish and closes the pairing at the relay.
    // Never fails.
    QCoro::Task<void> close();
    // One poll and the change sets it brings; does nothing while one is running.
    QCoro::Task<void> tick();

    qint64 revision() const { return m_rev; }
    // The pause between polls, from the relay's "interval".
    std::chrono::milliseconds pollPeriod() const;
    bool isEnded() const { return m_ended; }

signals:
    void phoneConnected();
    void applying(const TvListsChanges& changes);
    void applied();
    void rejected();
    void ended();
    // A poll's answer was too large to read: a change set from the phone cannot be received,
    // and the relay offers no way to skip it, so the session ends (the pairing is closed).
    void unreceivable();

private:
    QCoro::Task<void> handle(TvListsPending pending);
    QCoro::Task<QString> stateBlob();
    void end();
    // Emits from the event loop; nothing more is queued once the session is closed.
    template <typename Emit> void deliver(Emit emitIt);

    TvListsTvApi m_api;
    std::optional<QString> m_languageCode;
    QString m_platform;
    TvListsTarget& m_target;
    TvListsSessionTimes m_times;
    TvListsKeys m_keys;
    std::optional<TvListsOpened> m_opened;
    QTimer m_pollTimer;
    QTimer m_keepAliveTimer;
    qint64 m_rev = 1;
    QSet<QString> m_handled;
    bool m_phoneConnected = false;
    bool m_polling = false;
    bool m_ended = false;
    bool m_closed = false;
    bool m_streamClosed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
