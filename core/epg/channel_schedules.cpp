/*
 * Turns timed channel names into a small guide in one pass over the playlist. Each name goes
 * through parseScheduledEvent, and events outside the window are dropped before anything is
 * stored. What remains goes into an EpgGuideBuilder as one channel and one programme per URL.
 */
#include "core/epg/channel_schedules.h"

#include "core/epg/epg_guide_builder.h"
#include "core/epg/scheduled_event.h"

EpgGuidePtr guideFromChannelSchedules(const QList<ChannelPtr>& channels, EpgTime from, EpgTime now,
                                      EpgTime to, const QTimeZone& zone)
{
    EpgGuideBuilder builder;
    const qsizetype count = channels.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Nearly every name is rejected by its first characters, so the walk waits on memory:
        // the entries lie apart, and are fetched ahead.
        if (i + 16 < count) __builtin_prefetch(channels[i + 16].get());
        // From i = 8 on, the entry read here was itself fetched eight steps earlier, so reaching
        // its name seldom waits.
        if (i + 8 < count) __builtin_prefetch(channels[i + 8]->nameView().data());
        const ChannelPtr& channel = channels[i];
        const std::optional<ScheduledEvent> event = parseScheduledEvent(channel->nameView(), now, zone);
        // Both bounds are strict: with a window of 18:00 to 22:00, an event ending at 18:00 or
        // starting at 22:00 is left out.
        if (!event || !(event->start < to) || !(event->end > from)) continue;
        const QString id = QStringLiteral("evento:") + channel->url();
        // Read before setChannel, because only a count that stays the same shows that the id was
        // already there.
        const qsizetype known = builder.channelCount();
        builder.setChannel(EpgChannel{id, {channel->name()}, channel->logo()});
        const quint32 list = builder.listFor(id);
        if (builder.channelCount() == known) builder.clearList(list); // the same URL again
        builder.addProgramme(list, Programme{event->start, event->end, event->title, std::nullopt,
                                             channel->group(), std::nullopt, true});
    }
    // Without a kept event the shared empty guide is returned and nothing is allocated for a new
    // one.
    if (builder.programmeCount() == 0) return EpgGuide::empty();
    return std::make_shared<const EpgGuide>(builder.build(false));
}
