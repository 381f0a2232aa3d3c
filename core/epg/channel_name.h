#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The channel-name key shared by guide matching, the guide filter and title lookups:
// lower-cased, common accents folded, only the a-z and 0-9 runs kept and joined, trailing
// quality words dropped while more than one run remains ("ESPN HD" -> "espn"). A name without
// a-z or 0-9 gives the empty text. The key is always ASCII.
QString normalizeChannelName(QStringView name);

// The same key written into `key` (replaced), which keeps its capacity between calls.
void normalizeChannelName(QStringView name, std::string& key);

// The same key of a name given as UTF-8 bytes; a malformed sequence acts as a separator, as it
// does once decoded with replacement characters.
void normalizeChannelNameUtf8(std::string_view name, std::string& key);
