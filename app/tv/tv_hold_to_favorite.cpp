#include "app/tv/tv_hold_to_favorite.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Watches every key event of the application for the release of the held OK; it never takes
// one.
class TvHeldOkWatcher : public QObject {
public:
    explicit TvHeldOkWatcher(QObject* parent) : QObject(parent)
    {
        safety_.setSingleShot(true);
        safety_.setInterval(10000);
        connect(&safety_, &QTimer::timeout, this, &TvHeldOkWatcher::end);
    }
    void restart() { safety_.start(); }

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
        deleteLater();
    }

    QTimer safety_;
};

QPointer<TvHeldOkWatcher> tvHeldOkWatcher;

} // namespace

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
    tvHeldOkWatcher->restart();
}
