#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/library/up_next.h"
#include "core/models/channel.h"

// An up-next as the overlay reads it: {hasNext, next, nextUrl, title (the result's title, else
// the next entry's name), hasEpisode, season (null without seasons), episode, group, logo,
// suggestions: [{item, url, title, group, logo, isSeries, seasonCount, episodeCount}]}. `next`
// and `item` carry the entries themselves for the host's play action (upNextEntryOf).
QVariantMap upNextToVariant(const UpNext& upNext);
// The entry a `next` or `item` value carries; null for anything else.
ChannelPtr upNextEntryOf(const QVariant& value);

// The player view's up-next rules for QML: `UpNextUi.overlayShown(facts, upNext)`, where `facts`
// holds the view's {hasEntry, detached, canPlay, pageCurrent} and the controller's {ended,
// inCredits, upNextHidden}, read in the binding so that it follows them.
class UpNextUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether the view should ask for the entry's up-next at all.
    Q_INVOKABLE bool wanted(const QVariantMap& facts) const;
    // Whether the overlay shows `upNext` (null or undefined: none).
    Q_INVOKABLE bool overlayShown(const QVariantMap& facts, const QVariant& upNext) const;
};
