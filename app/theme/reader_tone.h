#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

// The mood of a dialog: tints its icon badge and decides where the remote-control focus starts.
enum class ReaderTone { brand, info, warning, danger, success };

QColor readerToneColor(ReaderTone tone);
// QML names tones by these words ("brand", "info", "warning", "danger", "success").
std::optional<ReaderTone> readerToneFromName(QStringView name);
