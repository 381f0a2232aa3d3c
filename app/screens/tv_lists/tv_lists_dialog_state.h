#pragma once

#include "app/tv_lists/app_tv_lists_target.h"
#include "app/tv_lists/tv_lists_pairings.h"
#include "app/tv_lists/tv_lists_tv_session.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class AppController;
class ThrottledProgress;

// What the phone-to-TV dialog shows, for one application controller: the pairing's phase, its
// link, the line under the status and whether the playlist being added loads slowly. Starts a
// pairing when the dialog is shown and a new one on request; closes the dialog shortly after a
// change from the phone went through, unless another change set began meanwhile. The dialog
// closing (dispose) closes the pairing at the relay without waiting for it.
class TvListsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // Opens the pairings; none: the dialog says the phone cannot be used.
    Q_PROPERTY(TvListsPairings* pairings READ pairings WRITE setPairings NOTIFY pairingsChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool dead READ dead NOTIFY changed)
    Q_PROPERTY(QString pairingUrl READ pairingUrl NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool slow READ slow NOTIFY changed)
    Q_PROPERTY(ThrottledProgress* progress READ progress NOTIFY controllerChanged)
    Q_MOC_INCLUDE("app/app/throttled_progress.h")
    Q_MOC_INCLUDE("app/app/app_controller.h")

public:
    enum class Phase { opening, waiting, connected, applying, added, failed, expired, unavailable, unreceived };

    // How long the dialog stays after a change went through.
    static constexpr std::chrono::milliseconds defaultCloseDelay{1500};

    explicit TvListsDialogState(QObject* parent = nullptr);
    ~TvListsDialogState() override;

    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    TvListsPairings* pairings() const { return pairings_; }
    void setPairings(TvListsPairings* pairings);

    Phase phase() const { return phase_; }
    QString phaseName() const;
    // The pairing cannot go on: expired, unavailable, or a message from the phone could not be
    // received.
    bool dead() const
    {
        return phase_ == Phase::expired || phase_ == Phase::unavailable || phase_ == Phase::unreceived;
    }
    QString pairingUrl() const { return pairingUrl_; }
    QString message() const { return message_; }
    bool slow() const { return slow_; }
    int generation() const { return generation_; }
    ThrottledProgress* progress() const;
    AppTvListsTarget* target() const { return target_.get(); }
    TvListsTvSession* session() const { return session_.get(); }

    // The dialog was shown: follows the load progress, takes the interface language and starts
    // a pairing.
    Q_INVOKABLE void begin();
    // Closes the current pairing and opens a new one with new keys.
    Q_INVOKABLE void newCode();
    // Back or Escape: false while a playlist from the phone loads slowly, whose load is then
    // cancelled instead of the dialog closing.
    Q_INVOKABLE bool allowBack();
    Q_INVOKABLE void cancelLoad();
    // The dialog went away: stops following the progress and closes the pairing (not awaited).
    Q_INVOKABLE void dispose();

    QCoro::Task<void> start();

    // Tests shorten the pauses.
    void setSessionTimes(TvListsSessionTimes times) { times_ = times; }
    void setCloseDelay(std::chrono::milliseconds delay) { closeDelay_ = delay; }

signals:
    void controllerChanged();
    void pairingsChanged();
    void changed();
    // The dialog should close itself.
    void closeRequested();
    // After the next frame the focus goes to the new-code button.
    void newCodeFocusRequested();

private:
    void stop();
    void setPhase(Phase phase);
    void followProgress();
    void onPhoneConnected();
    void onApplying(const TvListsChanges& changes);
    void onApplied();
    void onEnded();
    void onUnreceivable();
    void becomeDead(Phase phase);

    QPointer<AppController> controller_;
    QPointer<TvListsPairings> pairings_;
    QMetaObject::Connection progressConnection_;
    std::shared_ptr<AppTvListsTarget> target_;
    std::shared_ptr<TvListsTvSession> session_;
    std::optional<QString> languageCode_;
    TvListsSessionTimes times_;
    std::chrono::milliseconds closeDelay_ = defaultCloseDelay;
    Phase phase_ = Phase::opening;
    QString pairingUrl_;
    QString message_;
    bool slow_ = false;
    bool begun_ = false;
    bool disposed_ = false;
    int generation_ = 0;
};
