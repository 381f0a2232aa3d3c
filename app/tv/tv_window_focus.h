#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives a dialog or window a sensible first focus in TV mode once it has finished opening: the
// selected entry of its list, else its first focusable element, preferring those inside an
// initial-focus region. Leaves a focus that is already inside alone; a plain item outside TV
// mode.
class TvWindowFocus : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TvWindowFocus(QQuickItem* parent = nullptr);

    // The element the focus would go to now, or null.
    QQuickItem* initialTarget() const;

public slots:
    // Moves the focus there; false when it stayed where it was.
    bool placeFocus();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void start();

    QPointer<QObject> popup_;
    bool started_ = false;
};
