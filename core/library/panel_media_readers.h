#pragma once

#include "core/library/media_info.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

// Readers of an Xtream panel's detail replies. Panels differ in field names and types, so every
// field is read through its aliases and as text. None of them throws on unexpected shapes.

// The text of a member's value: a string trimmed (blank is absent), a number as its decimal
// text (an integer without a fraction, a real number always with one: 8.0 reads "8.0"), anything
// else absent.
std::optional<QString> panelText(const simdjson::dom::element& value);

// The common reader of a panel's details object; the result has no series id.
MediaInfo mediaInfoFromFields(const simdjson::dom::object& object);

// "get_vod_info": the details of its "info" object, nothing when there are none.
std::optional<MediaInfo> parseVodInfo(const simdjson::dom::element& reply);

// "get_series": every named series with details, filed under its title's lookup keys. Reads the
// reply's bytes in one pass (a panel's list may be tens of megabytes) and checks them as strict
// JSON on the way: nothing when they are not UTF-8 JSON nested at most 1024 deep. A reply of any
// other shape gives an empty map. Blocks: for worker threads.
std::optional<SeriesInfoMap> parseSeriesList(QByteArray body);

// "get_series_info": the series' cast and its episodes.
SeriesDetail parseSeriesDetail(const simdjson::dom::element& reply);
