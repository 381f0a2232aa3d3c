#pragma once

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class FullscreenHeartbeat;
class PlayerController;
class PlayerTimer;

// The player view's presentation state, on the controller's clock: whether the controls are
// awake (they fall asleep 3 s after the last wake while playing), the notice on screen (1600 ms),
// the statistics toggle, the window toggle's state, the key map and the fullscreen heartbeat.
// Everything that changes playback goes to the controller.
class PlayerViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
    // The platform's double-click time: a single tap waits for it before it pauses.
    Q_PROPERTY(int doubleClickInterval READ doubleClickInterval CONSTANT)
    // The screen's `l10n`, for the notices.
    Q_PROPERTY(QJSValue catalogue READ catalogue WRITE setCatalogue NOTIFY catalogueChanged)
    // The view is the fullscreen route: the heartbeat runs while it exists.
    Q_PROPERTY(bool heartbeat READ heartbeat WRITE setHeartbeat NOTIFY heartbeatChanged)
    Q_PROPERTY(bool awake READ awake NOTIFY awakeChanged)
    // The pointer rests on the controls or one of their menus is open: they stay up, and the 3 s
    // start again when it is over.
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool statsVisible READ statsVisible WRITE setStatsVisible NOTIFY statsVisibleChanged)
    Q_PROPERTY(
        bool windowFullscreen READ windowFullscreen WRITE setWindowFullscreen NOTIFY windowFullscreenChanged)
    // The controller's preference to play the next entry by itself.
    Q_PROPERTY(bool autoplayNext READ autoplayNext NOTIFY autoplayNextChanged)

public:
    static int doubleClickInterval();
    static constexpr std::chrono::milliseconds hideAfter{3000};
    static constexpr std::chrono::milliseconds noticeFor{1600};

    explicit PlayerViewState(QObject* parent = nullptr);
    ~PlayerViewState() override;

    QObject* player() const;
    void setPlayer(QObject* player);
    QJSValue catalogue() const { return m_catalogue; }
    void setCatalogue(const QJSValue& catalogue);
    bool heartbeat() const { return m_heartbeatOn; }
    void setHeartbeat(bool on);
    bool awake() const { return m_awake; }
    bool held() const { return m_held; }
    void setHeld(bool held);
    QString notice() const { return m_notice; }
    bool statsVisible() const { return m_statsVisible; }
    void setStatsVisible(bool visible);
    bool windowFullscreen() const { return m_windowFullscreen; }
    void setWindowFullscreen(bool fullscreen);
    bool heartbeatRunning() const;
    bool autoplayNext() const;

    // The up-next overlay's "don't play the next one by itself": stored in the preferences.
    Q_INVOKABLE void disableAutoplay();

    // Shows the controls and starts the 3 s again.
    Q_INVOKABLE void wake();
    // Replaces the notice on screen and starts its 1600 ms again.
    Q_INVOKABLE void showNotice(const QString& text);
    // The action of a key press or repeat, by name (see PlayerKeyAction); the context's fields are
    // PlayerKeyContext's.
    Q_INVOKABLE QString keyAction(int key, bool repeat, const QVariantMap& context) const;
    // The fit after the controller's, wrapping; a notice names it.
    Q_INVOKABLE void nextFit();
    Q_INVOKABLE void setFit(const QString& fitName);
    // The next audio track or subtitle state, with a notice; not awaited by the caller.
    Q_INVOKABLE void cycleAudio();
    Q_INVOKABLE void cycleSubtitles();
    // The controller's volume ± step (clamped and unmuted by the controller).
    Q_INVOKABLE void stepVolume(double step);

    QCoro::Task<void> cycleAudioTask();
    QCoro::Task<void> cycleSubtitlesTask();

signals:
    void playerChanged();
    void catalogueChanged();
    void heartbeatChanged();
    void awakeChanged();
    void heldChanged();
    void noticeChanged();
    void statsVisibleChanged();
    void windowFullscreenChanged();
    void autoplayNextChanged();
    // The controls fell asleep: focus inside them goes back to the view.
    void fellAsleep();

private:
    void scheduleHide();
    void onHideTimer();
    void setAwake(bool awake);
    PlayerController* controller() const;

    QPointer<PlayerController> m_player;
    QMetaObject::Connection m_preferencesWatch;
    QJSValue m_catalogue;
    bool m_heartbeatOn = false;
    bool m_awake = true;
    bool m_held = false;
    QString m_notice;
    bool m_statsVisible = false;
    bool m_windowFullscreen = true;
    std::unique_ptr<PlayerTimer> m_hideTimer;
    std::unique_ptr<PlayerTimer> m_noticeTimer;
    std::unique_ptr<FullscreenHeartbeat> m_heartbeat;
};
