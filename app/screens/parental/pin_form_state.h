#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/parental/parental_controller.h"

class AppLocalizations;

// The three PIN operations of the settings: turn on, change, turn off.
enum class PinFormFlow { enable, change, disable };

struct PinFormTexts {
    QString title;
    QString message;
    QStringList fieldLabels; // one field each
    QString submitLabel;
};

PinFormTexts pinFormTexts(const AppLocalizations& l10n, PinFormFlow flow);
// The flow's checks, then its call: none when it succeeded, else the message to show. The two
// new values are compared before their format is checked; the current PIN is left to the
// controller, which counts it.
QCoro::Task<std::optional<QString>> runPinFormFlow(PinFormFlow flow, ParentalController& parental,
                                                   const AppLocalizations& l10n, QStringList values);

// One opening of the PIN form: the flow's texts in the language of the moment it opened, an
// operation at a time, and the last error. Fields keep their contents on an error.
class PinFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParentalController* parental READ parental WRITE setParental NOTIFY parentalChanged)
    Q_PROPERTY(QString flow READ flowName WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(QString title READ title NOTIFY flowChanged)
    Q_PROPERTY(QString message READ message NOTIFY flowChanged)
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels NOTIFY flowChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY flowChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using QObject::QObject;

    ParentalController* parental() const { return parental_; }
    void setParental(ParentalController* parental);
    QString flowName() const;
    // "enable", "change" or "disable".
    void setFlow(const QString& name);
    QString title() const { return texts_.title; }
    QString message() const { return texts_.message; }
    QStringList fieldLabels() const { return texts_.fieldLabels; }
    QString submitLabel() const { return texts_.submitLabel; }
    bool busy() const { return busy_; }
    QString error() const { return error_; }

    QCoro::Task<void> submit(QStringList values);
    Q_INVOKABLE void startSubmit(const QStringList& values);

signals:
    void parentalChanged();
    void flowChanged();
    void changed();
    // The operation succeeded: the form closes.
    void succeeded();

private:
    QPointer<ParentalController> parental_;
    PinFormFlow flow_ = PinFormFlow::enable;
    PinFormTexts texts_;
    bool busy_ = false;
    QString error_;
};
