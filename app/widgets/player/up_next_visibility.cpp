/*
 * Decides whether the player view shows the up-next overlay. wanted is the first gate, shows adds
 * the remaining conditions, and shownFor applies both around a cache that holds the answer for one
 * URL.
 */
#include "app/widgets/player/up_next_visibility.h"

#include "app/player/player_controller.h"

UpNextViewFacts UpNextViewFacts::withPlayer(const PlayerController& player) const
{
    UpNextViewFacts facts = *this;
    facts.ended = player.ended();
    facts.inCredits = player.inCredits();
    facts.upNextHidden = player.upNextHidden();
    return facts;
}

bool UpNextVisibility::wanted(const UpNextViewFacts& facts)
{
    return (facts.ended || facts.inCredits) && !facts.detached && facts.hasEntry;
}

bool UpNextVisibility::shows(const UpNextViewFacts& facts, bool exists, bool hasNext)
{
    if (!wanted(facts) || !exists) return false;
    // Suggestions are for after the end.
    if (!facts.ended && !hasNext) return false;
    if (!facts.canPlay || !facts.pageCurrent) return false;
    // Reached before the end only with a next item, so hiding matters just during the credits.
    return facts.ended || !facts.upNextHidden;
}

const UpNext* UpNextVisibility::shownFor(const ChannelPtr& entry, const UpNextViewFacts& facts)
{
    if (!entry || !source_ || !wanted(facts)) return nullptr;
    const QString url = entry->url();
    if (key_ != url) {
        key_ = url;
        cached_ = source_(entry);
    }
    if (!cached_ || !shows(facts, true, cached_->next != nullptr)) return nullptr;
    // Points into the cache, so it must not be kept across a call for another URL.
    return &*cached_;
}
