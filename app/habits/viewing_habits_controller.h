#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <utility>

#include "app/platform/app_clock.h"
#include "app/stores/key_value_store.h"
#include "core/library/viewing_log.h"

// The live channels the user opens, noted per playlist source on this device only, and the
// "For you" suggestions made from them. "habits_enabled" ("false": off) switches it;
// "habits_log" is an object from source id to that source's events, removed when no source has
// any. A failed write is ignored: memory keeps the log and the next change writes it whole.
class ViewingHabitsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application controller")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    static constexpr const char* enabledKey = "habits_enabled";
    static constexpr const char* logKey = "habits_log";

    explicit ViewingHabitsController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);

    // The system's local time and zone unless a test sets others.
    void setClock(AppClock clock) { clock_ = std::move(clock); }
    void setTimeZone(const QTimeZone& zone) { zone_ = zone; }

    bool enabled() const { return enabled_; }
    Q_INVOKABLE bool hasData(const QString& sourceId) const { return !log(sourceId).isEmpty(); }
    const ViewingLog& log(const QString& sourceId) const;

    // The source's suggestions now; none while switched off.
    QList<HabitSuggestion> suggestions(const QString& sourceId, const HabitChannelOf& channelOf,
                                       const HabitExclude& exclude) const;
    // Logs a view of a live channel now; nothing while switched off.
    QCoro::Task<void> record(QString sourceId, QString key);
    // Forgets the source's log; when it had one, notifies and writes.
    QCoro::Task<void> clear(QString sourceId);
    // Forgets every log.
    QCoro::Task<void> clearAll();
    // Off also forgets every log.
    QCoro::Task<void> setEnabled(bool on);

    // For the screens, without waiting: `cleared` follows once the log is forgotten and written.
    Q_INVOKABLE void requestClear(const QString& sourceId);
    Q_INVOKABLE void requestSetEnabled(bool on);

signals:
    void changed();
    void cleared(const QString& sourceId);

private:
    QCoro::Task<void> writeLogs();
    QCoro::Task<void> clearAndAnnounce(QString sourceId);

    std::shared_ptr<KeyValueStore> store_;
    AppClock clock_ = appClock();
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    bool enabled_ = true;
    // Sources with at least one event, in the order first met.
    QList<std::pair<QString, ViewingLog>> logs_;
};
