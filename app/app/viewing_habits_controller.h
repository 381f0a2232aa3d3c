#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

#include "app/stores/key_value_store.h"
#include "core/models/channel.h"

// The live channels the user opens, noted per playlist source on this device only, under
// "habits_log" (an object from source id to that source's events). This form keeps each
// source's events as stored and can forget a source; recording and suggestions come with the
// library: until then habits are off, so nothing is recorded or suggested.
class ViewingHabitsController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "habits_enabled";
    static constexpr const char* logKey = "habits_log";

    explicit ViewingHabitsController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);

    // "habits_enabled" absent or anything but "false".
    bool enabled() const { return enabled_; }
    bool hasData(const QString& sourceId) const;

    // Live channels ranked by the source's viewing log, resolved by `lookup`, without hidden
    // ones; empty while habits are off.
    QList<ChannelPtr> suggestions(const QString& sourceId,
                                  const std::function<ChannelPtr(const QString&)>& lookup,
                                  const std::function<bool(const Channel&)>& hidden) const;
    // The keys of the source's viewing events, oldest first.
    QStringList log(const QString& sourceId) const;
    // Logs a view of a live channel now; nothing while habits are off.
    QCoro::Task<void> record(QString sourceId, QString key);

    // Forgets the source's log; when it had one, notifies and saves. A failed save is ignored.
    QCoro::Task<void> clear(QString sourceId);

signals:
    void changed();

private:
    QCoro::Task<void> save();

    std::shared_ptr<KeyValueStore> store_;
    bool enabled_ = true;
    // Sources with at least one event.
    QList<std::pair<QString, QJsonArray>> logs_;
};
