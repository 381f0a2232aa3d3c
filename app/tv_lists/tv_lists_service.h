#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppController;
class QJSEngine;
class QQmlEngine;

// The phone-to-TV relay's origin (scheme, host and port of the service address), or none when
// the build names no service. Plain http is taken for a loopback relay only.
std::optional<QUrl> tvListsBase();
// True in TV mode with a relay origin.
bool tvListsAvailable();
// The platform name sent to the relay.
QCoro::Task<QString> detectAccountPlatform();

// Whether the phone button is offered, and the way any screen opens the dialog: the window's
// dialog host, which outlives the screen that asked, answers `dialogRequested`.
class TvListsService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_MOC_INCLUDE("app/app/app_controller.h")

public:
    static TvListsService* instance();
    static TvListsService* create(QQmlEngine*, QJSEngine*);

    bool available() const { return tvListsAvailable(); }
    Q_INVOKABLE void showDialog(AppController* controller) { emit dialogRequested(controller); }

signals:
    void availableChanged();
    void dialogRequested(AppController* controller);

private:
    TvListsService();
};
