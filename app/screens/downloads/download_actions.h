#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class DownloadController;
struct DownloadRecord;

// Runs one action of a status menu or a dialog row on a record: "pause", "resume", "retry",
// "showFolder", "skipConversion", "cancel" or "delete". An unknown action does nothing.
void runDownloadAction(DownloadController& controller, const DownloadRecord& record, const QString& action);

// Whether MP4 downloads can be converted: true at once when the converter is installed;
// otherwise shows its size and asks (through the controller's host), installs it with a progress
// dialog that can be cancelled and says in a short message why it is not there. `screen` is the
// asking element: once it is gone nothing more is shown or closed, and a running install goes on.
QCoro::Task<bool> ensureConversionReady(QPointer<QObject> screen, QPointer<DownloadController> controller);
