#pragma once

#include <QString>

// Whether a failure text contains the start time-out message of any interface language,
// ignoring case: a text made before a language switch is still recognised afterwards.
bool isStartTimeoutText(const QString& text);
