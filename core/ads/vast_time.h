#pragma once

#include <QString>

#include <chrono>
#include <optional>

// A VAST clock value, "H:MM:SS" or "H:MM:SS.mmm" (hours of any length, exactly two digits of
// minutes and seconds, any number of fraction digits of which the first three count). Minutes
// and seconds above 59 are taken as they are. Anything else gives none.
std::optional<std::chrono::milliseconds> parseVastClock(const QString& text);

// The Linear element's "skipoffset": a clock value, or a percentage of the ad's duration
// (rounded to the millisecond; none when the duration is zero). Missing, empty or unreadable
// text gives none: the ad cannot be skipped.
std::optional<std::chrono::milliseconds> parseVastSkipOffset(const QString& text,
                                                             std::chrono::milliseconds duration);
