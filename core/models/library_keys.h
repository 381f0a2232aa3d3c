#pragma once

#include "core/models/channel.h"

#include <QString>
#include <QStringView>

// Keys under which favorites, history, progress and downloads are stored. They are kept on
// disk, so every character of them must stay as it is.

// Trimmed, lower-cased, each run of white space turned into one blank.
QString normalizeSeriesTitle(QStringView title);

// "show:" followed by the normalized title.
QString showKey(QStringView title);

// "<kind>:<stream id>" for a panel stream (the same however its host, credentials, extension
// or query change), otherwise the trimmed URL.
QString contentKey(const Channel& channel);
