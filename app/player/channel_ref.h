#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/models/channel.h"

// A playlist entry as QML holds it: screens read its name and URL and hand it back unchanged to
// the functions that play or look up entries. Equal when it is the same entry.
class ChannelRef {
    Q_GADGET
    QML_VALUE_TYPE(channelRef)
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    ChannelRef() = default;
    explicit ChannelRef(ChannelPtr entry) : entry_(std::move(entry)) {}

    bool valid() const { return entry_ != nullptr; }
    QString name() const { return entry_ ? entry_->name() : QString(); }
    QString url() const { return entry_ ? entry_->url() : QString(); }
    const ChannelPtr& entry() const { return entry_; }

    bool operator==(const ChannelRef& other) const { return entry_ == other.entry_; }

private:
    ChannelPtr entry_;
};
