#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/player/player_clock.h"

class QQuickWindow;

// Watches its window's size: a resize turns tooltips off until `quietMs` after the last one. It
// also tells the tooltips of its window's presses and focus moves.
class ResizeSafeTooltips : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int quietMs READ quietMs WRITE setQuietMs NOTIFY quietMsChanged)

public:
    explicit ResizeSafeTooltips(QQuickItem* parent = nullptr);
    ~ResizeSafeTooltips() override;

    int quietMs() const { return m_quietMs; }
    void setQuietMs(int ms);
    // The system clock unless a test hands in one it moves by hand.
    void setClock(std::shared_ptr<PlayerClock> clock) { m_clock = std::move(clock); }

signals:
    void quietMsChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void onResize();
    void onQuiet();

    QPointer<QQuickWindow> m_window;
    std::shared_ptr<PlayerClock> m_clock = PlayerClock::system();
    int m_quietMs = 400;
    std::unique_ptr<PlayerTimer> m_quiet;
    bool m_hidden = false;
};
