#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Watches its window's size: a resize turns tooltips off until `quietMs` after the last one.
class ResizeSafeTooltips : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int quietMs READ quietMs WRITE setQuietMs NOTIFY quietMsChanged)

public:
    explicit ResizeSafeTooltips(QQuickItem* parent = nullptr);
    ~ResizeSafeTooltips() override;

    int quietMs() const { return m_quiet.interval(); }
    void setQuietMs(int ms);

signals:
    void quietMsChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watch(QQuickWindow* window);
    void onResize();

    QPointer<QQuickWindow> m_window;
    QTimer m_quiet;
    bool m_hidden = false;
};
