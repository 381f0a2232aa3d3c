#include "core/organize/live_organization.h"

#include "core/models/library_keys.h"

LiveEntryPtr LiveOrganization::entryOf(const Channel& channel) const
{
    return byKey_.value(contentKey(channel));
}

QList<ChannelPtr> LiveOrganization::alternativesOf(const Channel& channel) const
{
    const LiveEntryPtr entry = entryOf(channel);
    if (!entry) return {};
    const QString key = contentKey(channel);
    QList<ChannelPtr> others;
    for (const ChannelPtr& copy : entry->channels)
        if (contentKey(*copy) != key) others.append(copy);
    return others;
}
