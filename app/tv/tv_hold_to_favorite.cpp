/*
 * Tells a short OK press on the target from a held one: a press starts a timer, a release before
 * it runs out emits activated(), and the timer or the first key repeat emits favoriteRequested()
 * instead. The press lives in pressed_ and fired_, which reset() clears on release, on focus loss
 * and on a change of target or enabled. After a hold, s_swallowing stays set until a watcher on
 * the application object sees OK released or its safety timer runs out.
 */
#include "app/tv/tv_hold_to_favorite.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include "app/tv/television_scope.h"

namespace {

// Watches every key event of the application for the release of the held OK; it never takes
// one.
class TvHeldOkWatcher : public QObject {
public:
    explicit TvHeldOkWatcher(QObject* parent) : QObject(parent)
    {
        // Bounds the swallowing when no release arrives; otherwise s_swallowing would stay set and
        // later OK presses would be lost.
        safety_.setSingleShot(true);
        connect(&safety_, &QTimer::timeout, this, &TvHeldOkWatcher::end);
    }
    void restart(int safetyMs) { safety_.start(safetyMs); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && TvHoldToFavorite::isOkKey(key->key())) end();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void end()
    {
        safety_.stop();
        TvHoldToFavorite::setSwallowing(false);
        QCoreApplication::instance()->removeEventFilter(this);
        // This can run from the object's own eventFilter(), so deletion waits for the event loop.
        deleteLater();
    }

    QTimer safety_;
};

QPointer<TvHeldOkWatcher> tvHeldOkWatcher;

} // namespace

TvHoldToFavorite::TvHoldToFavorite(QObject* parent) : QObject(parent)
{
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(holdMs);
    connect(&holdTimer_, &QTimer::timeout, this, &TvHoldToFavorite::fire);
}

TvHoldToFavorite::~TvHoldToFavorite()
{
    if (target_) target_->removeEventFilter(this);
}

QQuickItem* TvHoldToFavorite::target() const
{
    return target_.data();
}

void TvHoldToFavorite::setTarget(QQuickItem* target)
{
    if (target_ == target) return;
    if (target_) target_->removeEventFilter(this);
    // A press begun on the old target must not activate the new one.
    reset();
    target_ = target;
    if (target_) target_->installEventFilter(this);
    emit targetChanged();
}

void TvHoldToFavorite::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    reset();
    emit enabledChanged();
}

bool TvHoldToFavorite::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        reset();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (enabled_ && TelevisionScope::of() && handleKey(static_cast<QKeyEvent&>(*event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TvHoldToFavorite::handleKey(const QKeyEvent& key)
{
    if (!isOkKey(key.key())) return false;
    if (key.type() == QEvent::KeyPress) {
        if (key.isAutoRepeat()) {
            // A repeat of a press that began elsewhere is not this tile's.
            if (!pressed_) return false;
            // The first repeat counts as a hold even before holdMs is up; later repeats find
            // fired_ set and change nothing.
            fire();
            return true;
        }
        pressed_ = true;
        fired_ = false;
        holdTimer_.start();
        return true;
    }
    if (!pressed_) return false;
    if (key.isAutoRepeat()) return true;
    // reset() clears fired_, so it is read first; the release after a hold is consumed without
    // activated().
    const bool wasFired = fired_;
    reset();
    if (!wasFired) emit activated();
    return true;
}

void TvHoldToFavorite::fire()
{
    holdTimer_.stop();
    if (!pressed_ || fired_) return;
    fired_ = true;
    // Set before the signal, since a handler may move the focus and the still held key would then
    // press another control.
    swallowUntilUp();
    emit favoriteRequested();
}

void TvHoldToFavorite::reset()
{
    holdTimer_.stop();
    pressed_ = false;
    fired_ = false;
}

bool TvHoldToFavorite::isOkKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

bool TvHoldToFavorite::swallows(int key, QEvent::Type type)
{
    return s_swallowing && type == QEvent::KeyPress && isOkKey(key);
}

void TvHoldToFavorite::swallowUntilUp()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    s_swallowing = true;
    if (!tvHeldOkWatcher) {
        tvHeldOkWatcher = new TvHeldOkWatcher(app);
        app->installEventFilter(tvHeldOkWatcher);
    }
    tvHeldOkWatcher->restart(s_safetyMs);
}
