#pragma once

#include "core/epg/epg_time.h"

#include <QStringView>

#include <optional>
#include <string_view>

// An XMLTV time stamp ("20240301120000 +0100"; hour, minutes, seconds and the offset may be
// left out) as a UTC instant. Out-of-range hours, minutes, seconds and days roll over; a month
// outside 1-12 or a day outside 1-31 gives nothing, as does any other shape. No offset means UTC.
std::optional<EpgTime> parseXmltvTime(QStringView text);
std::optional<EpgTime> parseXmltvTime(std::string_view utf8);
