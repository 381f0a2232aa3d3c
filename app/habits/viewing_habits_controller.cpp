/*
 * Keeps one log of opened channels per source in memory and mirrors them to the key-value store.
 * The constructor reads the switch and the logs once; from then on memory leads. A change is made
 * there first, then announced with changed(), and the store is brought in line through
 * habitsStore(), which ignores failures. The logs share one key and are written whole, so a later
 * write makes up for one that failed.
 */
#include "app/habits/viewing_habits_controller.h"

#include <QPointer>

#include "core/library/library_json.h"
#include "core/util/start_detached.h"

namespace {

// Owns its arguments and touches no controller, so a write that has started can finish after the
// controller is gone. No text means that the key is removed.
QCoro::Task<void> habitsStore(std::shared_ptr<KeyValueStore> store, QString key, std::optional<QString> text)
{
    try {
        if (text) {
            QCoro::Task<void> writing = store->setString(std::move(key), std::move(*text));
            co_await std::move(writing);
        } else {
            QCoro::Task<void> removing = store->remove(std::move(key));
            co_await std::move(removing);
        }
    } catch (const std::exception&) {
        // The log is a convenience; the next change writes it whole again.
    }
}

} // namespace

ViewingHabitsController::ViewingHabitsController(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
    // Only the exact text "false" switches habits off. A missing key leaves them on, which is why
    // switching on just removes it.
    enabled_ = store_->getString(QString::fromLatin1(enabledKey)) != QLatin1String("false");
    const std::optional<QString> stored = store_->getString(QString::fromLatin1(logKey));
    if (!stored) return;
    // Malformed text leaves the logs empty.
    forEachLibrarySource(*stored, [this](const QString& id, const simdjson::dom::element& value) {
        ViewingLog log = ViewingLog::fromJson(value);
        // Empty logs are left out, so an empty logs_ means that there is nothing to store. When an
        // id is repeated, the last log with events wins.
        if (log.isEmpty()) return;
        logs_.removeIf([&id](const std::pair<QString, ViewingLog>& one) { return one.first == id; });
        logs_.append({id, std::move(log)});
    });
}

const ViewingLog& ViewingHabitsController::log(const QString& sourceId) const
{
    // Unknown sources share this one empty log. Any other reference points into logs_ and holds
    // only until the list changes, so record() takes a copy.
    static const ViewingLog empty;
    for (const auto& [id, log] : logs_)
        if (id == sourceId) return log;
    return empty;
}

QList<HabitSuggestion> ViewingHabitsController::suggestions(const QString& sourceId,
                                                            const HabitChannelOf& channelOf,
                                                            const HabitExclude& exclude) const
{
    if (!enabled_) return {};
    return habitSuggestions(channelOf, exclude, log(sourceId), clock_(), zone_);
}

QCoro::Task<void> ViewingHabitsController::record(QString sourceId, QString key)
{
    if (!enabled_) co_return;
    const ViewingLog before = log(sourceId);
    ViewingLog after = before.record(key, clock_());
    // A log that still shares its data with the old one counts as unchanged: nothing is announced
    // or written.
    if (after.sharesWith(before)) co_return;
    bool replaced = false;
    // A known source is replaced in place, which keeps the order in which sources were first met.
    for (auto& [id, held] : logs_) {
        if (id != sourceId) continue;
        held = std::move(after);
        replaced = true;
        break;
    }
    if (!replaced) logs_.append({sourceId, std::move(after)});
    emit changed();
    QCoro::Task<void> writing = writeLogs();
    co_await std::move(writing);
}

QCoro::Task<void> ViewingHabitsController::clear(QString sourceId)
{
    const auto removed = logs_.removeIf(
        [&sourceId](const std::pair<QString, ViewingLog>& one) { return one.first == sourceId; });
    if (removed == 0) co_return;
    emit changed();
    QCoro::Task<void> writing = writeLogs();
    co_await std::move(writing);
}

void ViewingHabitsController::requestClear(const QString& sourceId)
{
    startDetached(clearAndAnnounce(sourceId), QStringLiteral("No se pudieron borrar los hábitos"));
}

QCoro::Task<void> ViewingHabitsController::clearAndAnnounce(QString sourceId)
{
    // The controller may go while the write is awaited, so it is checked before the signal.
    // `cleared` also follows when the source had no log, since clear() then returns early.
    const QPointer<ViewingHabitsController> self(this);
    QCoro::Task<void> clearing = clear(sourceId);
    co_await std::move(clearing);
    if (self) emit self->cleared(sourceId);
}

void ViewingHabitsController::requestSetEnabled(bool on)
{
    startDetached(setEnabled(on), QStringLiteral("No se pudieron cambiar los hábitos"));
}

QCoro::Task<void> ViewingHabitsController::clearAll()
{
    if (logs_.isEmpty()) co_return;
    logs_.clear();
    emit changed();
    QCoro::Task<void> removing = habitsStore(store_, QString::fromLatin1(logKey), std::nullopt);
    co_await std::move(removing);
}

QCoro::Task<void> ViewingHabitsController::setEnabled(bool on)
{
    if (on == enabled_) co_return;
    enabled_ = on;
    // The tasks below start when they are created, so the store has been asked before changed()
    // reaches its handlers. After the signal only locals are used.
    std::shared_ptr<KeyValueStore> store = store_;
    if (on) {
        QCoro::Task<void> removing = habitsStore(store, QString::fromLatin1(enabledKey), std::nullopt);
        emit changed();
        co_await std::move(removing);
        co_return;
    }
    // The logs go before the signal, so its handlers see habits switched off and the logs empty
    // together.
    logs_.clear();
    QCoro::Task<void> switching =
        habitsStore(store, QString::fromLatin1(enabledKey), QStringLiteral("false"));
    QCoro::Task<void> removing = habitsStore(store, QString::fromLatin1(logKey), std::nullopt);
    emit changed();
    co_await std::move(switching);
    co_await std::move(removing);
}

QCoro::Task<void> ViewingHabitsController::writeLogs()
{
    // The text is made during this call, so the write holds the logs as they are now, whatever
    // changes while it is awaited. Without logs the key is removed instead of storing an empty
    // object.
    if (logs_.isEmpty()) return habitsStore(store_, QString::fromLatin1(logKey), std::nullopt);
    return habitsStore(store_, QString::fromLatin1(logKey), librarySettingText(logs_));
}
