#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/parental/parental_controller.h"

// One opening of the PIN dialog: an attempt at a time, and the text of the last refusal.
class PinDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParentalController* parental READ parental WRITE setParental NOTIFY parentalChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using QObject::QObject;

    ParentalController* parental() const { return parental_; }
    void setParental(ParentalController* parental);
    bool busy() const { return busy_; }
    QString error() const { return error_; }

    // Blank, or while an attempt runs: nothing. Otherwise `unlocked`, or `refused` with the text.
    QCoro::Task<void> submit(QString text);
    Q_INVOKABLE void startSubmit(const QString& text);

signals:
    void parentalChanged();
    void changed();
    void unlocked();
    void refused();

private:
    QPointer<ParentalController> parental_;
    bool busy_ = false;
    QString error_;
};
