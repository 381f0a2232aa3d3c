#pragma once

#include <simdjson.h>

#include <string_view>

// Strict reading of big JSON documents with simdjson's on-demand parser, which checks UTF-8 and
// the brackets of the whole input but not the values it is never asked for. A reader that walks
// every value through these helpers refuses what a full parser would refuse (malformed numbers,
// literals and escapes, nesting past maxStrictJsonDepth) without building a copy of the
// document. Texts without escapes are read in place.

constexpr int maxStrictJsonDepth = 1024;

// Walks the value and everything inside it; an error for anything that is not strict JSON.
simdjson::error_code skipStrictJson(simdjson::ondemand::value value, int depth);

// The text of a string value: a view into the document when it has no escapes, else unescaped
// into the parser's buffer. The view lives as long as the document.
simdjson::error_code strictJsonString(simdjson::ondemand::value& value, std::string_view& text);

// The key of a field, read the same way.
simdjson::error_code strictJsonKey(simdjson::ondemand::field& field, std::string_view& key);

// Walks a whole document: its root must be followed by nothing but white space.
simdjson::error_code skipStrictJsonDocument(simdjson::ondemand::document& document);
