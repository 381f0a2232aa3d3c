#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/library/up_next.h"
#include "core/models/channel.h"

class PlayerController;

// What the player view knows when it decides on the up-next overlay.
struct UpNextViewFacts {
    bool hasEntry = false;     // the view shows an entry
    bool detached = false;     // that entry plays in a pop-out window
    bool ended = false;        // the controller's ended flag
    bool inCredits = false;    // the controller's end-credits rule
    bool upNextHidden = false; // hidden by the user for the current entry
    bool canPlay = false;      // the host gave the view a way to play an entry
    bool pageCurrent = true;   // the view's page is the current one, or it has no page

    // The controller's part of the facts; the view's own (entry, detached, play, page) are left
    // as given.
    UpNextViewFacts withPlayer(const PlayerController& player) const;
};

// The player view's up-next: it asks the host for an entry's up-next once per entry URL (a none
// answer is kept too) and tells whether the overlay shows. Before the end only a next item is
// offered, in the credits and unless hidden; after the end a next item or suggestions, hidden
// or not.
class UpNextVisibility {
public:
    using Source = std::function<std::optional<UpNext>(const ChannelPtr& entry)>;

    explicit UpNextVisibility(Source source = {}) : source_(std::move(source)) {}

    // Only when the end or the credits are reached, not detached and with an entry.
    static bool wanted(const UpNextViewFacts& facts);
    // The overlay shows an up-next (none: no overlay) that has a next item or only suggestions.
    static bool shows(const UpNextViewFacts& facts, bool exists, bool hasNext);

    // The up-next the overlay shows for the entry, or null; asks the source at most once per URL.
    const UpNext* shownFor(const ChannelPtr& entry, const UpNextViewFacts& facts);

private:
    Source source_;
    std::optional<QString> key_;
    std::optional<UpNext> cached_;
};
