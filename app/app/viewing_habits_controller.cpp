/*
 * Holds the event logs of each source in memory, read from the store once by the constructor.
 * clear() takes a source out, announces the change, and has save() write the remaining logs as one
 * JSON object under a single key.
 */
#include "app/app/viewing_habits_controller.h"

#include <QJsonDocument>
#include <QJsonObject>

ViewingHabitsController::ViewingHabitsController(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
    // Only the stored text "false" switches this off; a missing value or any other text counts as
    // enabled.
    enabled_ = store_->getString(QString::fromLatin1(enabledKey)) != QLatin1String("false");
    const std::optional<QString> stored = store_->getString(QString::fromLatin1(logKey));
    if (!stored) return;
    // Malformed text leaves the logs empty.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject()) return;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        // A member that is not an array converts to an empty one, so it is dropped together with
        // the truly empty logs. hasData() can therefore take an entry's presence as proof of
        // events.
        const QJsonArray events = member.value().toArray();
        if (!events.isEmpty()) logs_.append({member.key(), events});
    }
}

bool ViewingHabitsController::hasData(const QString& sourceId) const
{
    for (const auto& [id, events] : logs_)
        if (id == sourceId) return true;
    return false;
}

QCoro::Task<void> ViewingHabitsController::clear(QString sourceId)
{
    const auto removed = logs_.removeIf(
        [&sourceId](const std::pair<QString, QJsonArray>& log) { return log.first == sourceId; });
    // A source without a log causes neither a signal nor a write.
    if (removed == 0) co_return;
    // Sent before the save, so listeners see the removal without waiting for the store.
    emit changed();
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<void> ViewingHabitsController::save()
{
    // The local pointer keeps the store alive during the wait, and no member is used after either
    // co_await.
    std::shared_ptr<KeyValueStore> store = store_;
    try {
        // With no logs left the key itself is removed rather than set to an empty object; the
        // constructor reads a missing key as no logs.
        if (logs_.isEmpty()) {
            auto removal = store->remove(QString::fromLatin1(logKey));
            co_await std::move(removal);
            co_return;
        }
        QJsonObject object;
        for (const auto& [id, events] : logs_)
            object.insert(id, events);
        auto write =
            store->setString(QString::fromLatin1(logKey),
                             QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        co_await std::move(write);
    } catch (const std::exception&) {
        // The log is a convenience; losing a write loses nothing the user asked to keep.
    }
}

QList<ChannelPtr> ViewingHabitsController::suggestions(const QString&,
                                                       const std::function<ChannelPtr(const QString&)>&,
                                                       const std::function<bool(const Channel&)>&) const
{
    return {};
}

QStringList ViewingHabitsController::log(const QString&) const
{
    return {};
}

QCoro::Task<void> ViewingHabitsController::record(QString, QString)
{
    co_return;
}
