#pragma once

#include "core/epg/epg_guide.h"
#include "core/models/channel.h"

#include <QList>
#include <QTimeZone>

// A guide from the events that channel names announce: for each channel whose name starts with
// a time, a guide channel "evento:" + its stream URL with one programme, kept when it ends
// after `from` and starts before `to`. A later channel with the same URL replaces an earlier one.
EpgGuidePtr guideFromChannelSchedules(const QList<ChannelPtr>& channels, EpgTime from, EpgTime now,
                                      EpgTime to, const QTimeZone& zone = QTimeZone::systemTimeZone());
