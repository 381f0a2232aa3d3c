#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class DownloadController;
struct DownloadRecord;

// Runs one action of a status menu or a dialog row on a record: "pause", "resume", "retry",
// "showFolder", "skipConversion", "cancel" or "delete". An unknown action does nothing.
void runDownloadAction(DownloadController& controller, const DownloadRecord& record, const QString& action);

// Whether MP4 downloads can be converted now. Reads the converter's state again and answers
// whether it is installed; the converter's own questions (offering to install it) go here.
QCoro::Task<bool> ensureConversionReady(DownloadController& controller);
