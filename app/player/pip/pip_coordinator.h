#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "app/player/pip/pip_platform.h"
#include "app/player/platform_player.h"
#include "app/player/playback_engine.h"
#include "app/player/player_controller.h"
#include "app/player/pip/pip_session.h"
#include "app/player/pip/pip_state.h"

class PipParkedSession;
class QJSEngine;
class QQmlEngine;

// The process's picture-in-picture bookkeeping: which player screen is in front (a stack of
// sessions), the state handed to the platform for it, and why it may or may not start. This
// system's platform has no picture-in-picture, so nothing is ever supported or armed; a platform
// that has one reports support and activity through setSupported and setActive.
class PipCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The player's PiP button may start it now.
    Q_PROPERTY(bool manual READ manual NOTIFY manualChanged)
    // Back would start it now.
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY updated)
    Q_PROPERTY(QString session READ session NOTIFY updated)
    Q_PROPERTY(PlayerController* overlayPlayer READ overlayPlayer NOTIFY overlayPlayerChanged)

public:
    // The diagnostics members the coordinator adds to the platform's.
    static const QStringList& diagnosticsKeys();

    // The process's coordinator: the one the program's root installed, or, where nothing was
    // installed (tests and tools that make no root), one made on first use over NoPipPlatform.
    static PipCoordinator* instance();
    // Makes `coordinator` the process's from now on. It must live as long as the application
    // (players and QML engines made before a later install keep the one they took).
    static void install(PipCoordinator* coordinator);
    static PipCoordinator* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Tests make their own over a platform of theirs.
    explicit PipCoordinator(std::unique_ptr<PipPlatform> platform, QObject* parent = nullptr);
    ~PipCoordinator() override;

    PipPlatform& platform() const { return *platform_; }
    const QList<PipSession*>& sessions() const { return sessions_; }
    PipSession* top() const { return sessions_.isEmpty() ? nullptr : sessions_.last(); }
    bool supported() const { return supported_; }
    bool active() const { return active_; }
    bool manual() const { return manual_; }
    bool armed() const { return armed_; }
    QString reason() const { return reason_; }
    QString session() const { return session_; }
    const PipState& state() const { return state_; }
    PipParkedSession* parked() const { return parked_; }
    // Live controllers registered for the background-pause watch.
    QList<PlayerController*> watched() const;

    // Puts the session on top (moving it when it is already on the stack).
    void attach(PipSession* session);
    // Takes the session off; the new top one resyncs, or with none left everything resets.
    void detach(PipSession* session);
    void update(const PipState& state, bool manual, const QString& session,
                const QString& reason = QStringLiteral("-"));

    // The platform's enter when the state is armed; false otherwise.
    QCoro::Task<bool> enterFromBack();
    // The platform's enter when manual; false otherwise.
    QCoro::Task<bool> enterNow();
    Q_INVOKABLE QCoro::QmlTask enterNowTask();

    // The top session's player while the application is in PiP and that session is the preview.
    PlayerController* overlayPlayer() const;
    // Releases a parked session, then asks the platform to close its window.
    Q_INVOKABLE void dismissParked();
    void watchForBackgroundPause(PlayerController* player);
    QCoro::Task<void> openSystemSettings();
    // The platform's map followed by the coordinator's eight members.
    QCoro::Task<QVariantMap> diagnostics();

    // The engine object of a player for its video view (QML cannot reach it otherwise).
    Q_INVOKABLE PlaybackEngine* engineOf(PlayerController* player) const;

    // For a platform that supports picture-in-picture.
    void setSupported(bool supported);
    void setActive(bool active);
    // Keeps the player on the stack after its screen went (a floating window on its own);
    // `heldByPlatform`: the platform holds a window for it that disposal closes.
    void park(PlayerController* player, bool heldByPlatform);

    // Whether a frame is being produced now (tests replace it).
    void setFrameProbe(std::function<bool()> probe);

signals:
    void supportedChanged();
    void activeChanged();
    void manualChanged();
    void armedChanged();
    void updated();
    void overlayPlayerChanged();
    void stateChanged();

private:
    void setManual(bool manual);
    void setArmed(bool armed);
    void applyArmed(bool armed);

    std::unique_ptr<PipPlatform> platform_;
    QList<PipSession*> sessions_;
    bool supported_ = false;
    bool active_ = false;
    bool manual_ = false;
    bool armed_ = false;
    bool armedPending_ = false;
    QString reason_ = QStringLiteral("-");
    QString session_ = QStringLiteral("-");
    PipState state_;
    PipParkedSession* parked_ = nullptr;
    QList<QPointer<PlayerController>> watched_;
    std::function<bool()> frameProbe_;
};

// A player from createPlatformPlayer with its place in the background-pause watch: every
// player the program shows is made here.
std::unique_ptr<PlayerController> createWatchedPlayer(std::shared_ptr<AdGate> adGate = nullptr, bool lite = false,
                                                      PlayerPreferences* preferences = nullptr);
