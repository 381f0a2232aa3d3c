#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The window's short message at its bottom edge, over open dialogs: one at a time, a new one
// replaces the shown one, and each goes after a few seconds. Any screen (or C++ code behind a
// screen) shows one through the one instance; ShortMessageView draws it.
class ShortMessage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Grows with every message, so a view can tell a repeated text from the one it shows.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    static constexpr int showMs = 4000;

    static ShortMessage* instance();
    static ShortMessage* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    const QString& text() const { return text_; }
    bool shown() const { return !text_.isEmpty(); }
    int serial() const { return serial_; }

    Q_INVOKABLE void show(const QString& text);
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    explicit ShortMessage(QObject* parent = nullptr);

    QString text_;
    int serial_ = 0;
    QTimer expiry_;
};
