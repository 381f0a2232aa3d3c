#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "core/epg/programme.h"
#include "core/models/channel.h"

// What the guide grid shows as rows: one channel each, with the roles "name", "logo", "url",
// "detached" (plays in another window) and "selected" (plays here). The host answers whether a
// programme has a reminder, and signals remindersChanged when that may have changed.
class EpgGridRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that hosts the grid")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    virtual ChannelPtr channelAt(int row) const = 0;
    Q_INVOKABLE virtual bool isDetachedRow(int row) const = 0;
    virtual bool hasReminder(const Channel& channel, const Programme& programme) const = 0;
    int count() const { return rowCount(); }

signals:
    void countChanged();
    void remindersChanged();
};
