#pragma once

#include <QString>

// Whether a failure text contains the start time-out message of any interface language,
// ignoring case: a text made before a language switch is still recognised afterwards.
bool isStartTimeoutText(const QString& text);

// Whether a failure text contains the stream-cut message of any interface language (without its
// closing stop, so the form with a reason counts too), ignoring case.
bool isStreamCutText(const QString& text);
