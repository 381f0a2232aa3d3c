#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "app/window/window_frame.h"

class QQuickItem;

// Placed by AppFrame when screens may take the caption buttons into their own header: the frame,
// the version label and how many visible screens show the buttons themselves. While that count
// is above zero the title bar is hidden.
class WindowFrameScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WindowFrame* frame READ frame WRITE setFrame NOTIFY frameChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel WRITE setVersionLabel NOTIFY versionLabelChanged)
    Q_PROPERTY(int controlsHosts READ controlsHosts NOTIFY controlsHostsChanged)

public:
    using QObject::QObject;

    WindowFrame* frame() const { return m_frame; }
    void setFrame(WindowFrame* frame);
    QString versionLabel() const { return m_versionLabel; }
    void setVersionLabel(const QString& label);
    int controlsHosts() const { return m_controlsHosts; }

    void addHost();
    // Never below zero.
    void removeHost();

    // The nearest scope above the item: the `frameScope` property of the closest ancestor that
    // holds one, or null.
    static WindowFrameScope* maybeOf(const QQuickItem* item);

signals:
    void frameChanged();
    void versionLabelChanged();
    void controlsHostsChanged();

private:
    QPointer<WindowFrame> m_frame;
    QString m_versionLabel;
    int m_controlsHosts = 0;
};
