#pragma once

#include <QString>
#include <QStringView>

// The channel-name key shared by guide matching and title lookups: lower-cased, common accents
// folded, only the a-z and 0-9 runs kept and joined, trailing quality words dropped while more
// than one run remains ("ESPN HD" -> "espn"). A name without a-z or 0-9 gives the empty text.
QString normalizeChannelName(QStringView name);
