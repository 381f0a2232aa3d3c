#pragma once

#include <QList>

#include "core/models/channel.h"
#include "core/util/list_changes.h"

// The steps (see listChanges) that turn rows showing the channels `before` into rows showing
// `after`, after which every row shows the channel of `after` at its place. Where the change is
// narrow enough to say row by row, by stream: a row whose stream stays (a reload's or an
// organization's new entry of it) keeps its row; the second entry of a stream in a list is
// another row. A wider change is made by place: the rows show the new channels where they
// stand, and only those past the shorter list go or come.
QList<ListChange> channelListChanges(const QList<ChannelPtr>& before, const QList<ChannelPtr>& after);

// Whether two entries play the same stream.
bool sameStream(const Channel& a, const Channel& b);
