#include "app/guide/guide_prefs.h"

#include "core/util/console_log.h"
#include "core/util/error_text.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Runs apart from the prefs: it owns what it writes, so neither a later change nor the prefs
// going away alters it. The log line names no source and no title.
QCoro::Task<void> storeReminders(std::shared_ptr<KeyValueStore> store, QString key,
                                 std::optional<QString> text)
{
    try {
        if (text) {
            auto write = store->setString(std::move(key), std::move(*text));
            co_await std::move(write);
        } else {
            auto removal = store->remove(std::move(key));
            co_await std::move(removal);
        }
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudieron guardar los recordatorios: ") + errorTypeName(error));
    }
}

QCoro::Task<bool> answerAfter(QCoro::Task<void> saving, bool answer)
{
    co_await std::move(saving);
    co_return answer;
}

} // namespace

GuidePrefs::GuidePrefs(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : ReminderStore(parent), store_(std::move(store))
{
}

QString GuidePrefs::remindersKey(const QString& sourceId)
{
    return QLatin1StringView(keyPrefix) + sourceId;
}

ReminderBook GuidePrefs::readReminders(const QString& sourceId) const
{
    const std::optional<QString> stored = store_->getString(remindersKey(sourceId));
    if (!stored) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
    return ReminderBook::fromJson(document.array());
}

void GuidePrefs::useSource(std::optional<QString> sourceId)
{
    if (sourceId == sourceId_) return;
    sourceId_ = std::move(sourceId);
    alerts_.clear();
    book_ = sourceId_ ? readReminders(*sourceId_) : ReminderBook();
    emit changed();
}

void GuidePrefs::checkReminders(QDateTime now)
{
    if (book_.isEmpty()) return;
    ReminderBook::Collected collected = book_.collect(EpgTime::fromDateTime(now));
    if (collected.due.isEmpty() && collected.remaining.size() == book_.size()) return;
    alerts_.append(collected.due);
    book_ = std::move(collected.remaining);
    emit changed();
    saveReminders(); // not awaited: the tick goes on
}

QCoro::Task<void> GuidePrefs::forget(QString sourceId)
{
    // The source is let go at once, so no save started from now on writes its key again; the
    // change is announced once the key is gone.
    const bool current = sourceId_ == sourceId;
    if (current) {
        sourceId_.reset();
        book_ = ReminderBook();
        alerts_.clear();
    }
    auto removal = storeReminders(store_, remindersKey(sourceId), std::nullopt);
    return announceAfter(std::move(removal), current ? this : nullptr);
}

QCoro::Task<void> GuidePrefs::announceAfter(QCoro::Task<void> work, QPointer<GuidePrefs> prefs)
{
    co_await std::move(work);
    if (!prefs) co_return;
    // Never inside the caller's own call, even when the store removed the key at once: the
    // application controller forgets a source halfway through removing it.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
    if (prefs) emit prefs->changed();
}

void GuidePrefs::dismissAlert(const ProgrammeReminder& reminder)
{
    const qsizetype at = alerts_.indexOf(reminder);
    if (at < 0) return;
    alerts_.removeAt(at);
    emit changed();
}

QCoro::Task<bool> GuidePrefs::toggleReminder(const Channel& channel, const Programme& programme)
{
    const ProgrammeReminder reminder = ProgrammeReminder::of(channel, programme);
    const bool added = !book_.containsId(reminder.id());
    book_ = added ? book_.add(reminder) : book_.remove(reminder);
    emit changed();
    return answerAfter(saveReminders(), added);
}

QCoro::Task<void> GuidePrefs::removeReminder(const ProgrammeReminder& reminder)
{
    ReminderBook rest = book_.remove(reminder);
    if (rest.size() == book_.size()) return []() -> QCoro::Task<void> { co_return; }();
    book_ = std::move(rest);
    emit changed();
    return saveReminders();
}

QCoro::Task<void> GuidePrefs::saveReminders()
{
    if (!sourceId_) return []() -> QCoro::Task<void> { co_return; }();
    std::optional<QString> text;
    if (!book_.isEmpty()) text = QString::fromUtf8(book_.toJson());
    return storeReminders(store_, remindersKey(*sourceId_), std::move(text));
}
