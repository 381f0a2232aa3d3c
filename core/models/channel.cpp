#include "core/models/channel.h"

ChannelPtr Channel::withNameAndGroup(QString newName, std::optional<QString> newGroup) const
{
    auto copy = std::make_shared<Channel>(*this);
    copy->name = std::move(newName);
    copy->group = std::move(newGroup);
    return copy;
}
