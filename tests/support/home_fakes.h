/*
 * Test doubles that derive from the app's own controllers and interfaces and replace their answers
 * with fields a test sets and lists it reads back. The library fake notes a call and then passes
 * it on to the real base; the others answer mostly from their public fields. Where a fake emits
 * changed(), it does so from a method, so writing to a public field directly tells no listener.
 * organizedGroups builds an organization through the real organizeLive, ready to be given to the
 * organizer fake.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

#include "app/organize/channel_organizer.h"
#include "app/library/library_controller.h"
#include "app/media_info/media_info_controller.h"
#include "app/parental/parental_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "app/stores/memory_store.h"
#include "core/epg/reminder_book.h"
#include "core/epg/reminder_store.h"
#include "core/organize/live_organizer.h"

// Controllable stand-ins for the services the home screens use, for every home test.

// The library over an in-memory store unless a test gives one, with every progress record and
// flush noted.
class FakeLibrary : public LibraryController {
public:
    // recordProgress fills this by position, in the order of its own parameters. Keep both in
    // step: swapping the two neighbouring bools would still compile.
    struct ProgressCall {
        QString sourceId;
        QString key;
        std::chrono::microseconds duration;
        bool ended;
        bool force;
        std::chrono::microseconds position;
    };

    explicit FakeLibrary(std::shared_ptr<KeyValueStore> store = std::make_shared<MemoryStore>())
        : LibraryController(std::move(store))
    {
    }

    QCoro::Task<void> recordProgress(QString sourceId, QString key, std::chrono::microseconds duration,
                                     bool ended, bool force, std::chrono::microseconds position) override
    {
        // Noted before the base class runs, so a test sees the call even while the store is still
        // working or if it fails.
        progressCalls.append({sourceId, key, duration, ended, force, position});
        auto recording = LibraryController::recordProgress(sourceId, key, duration, ended, force, position);
        co_await std::move(recording);
    }
    QCoro::Task<void> flushProgress() override
    {
        // Counts the calls, not the flushes that completed.
        ++flushes;
        auto flushing = LibraryController::flushProgress();
        co_await std::move(flushing);
    }

    QList<ProgressCall> progressCalls;
    int flushes = 0;
};

// A parental control whose PIN and lock a test sets.
class FakeParental : public ParentalController {
public:
    explicit FakeParental(std::shared_ptr<KeyValueStore> store = std::make_shared<MemoryStore>())
        : ParentalController(std::move(store))
    {
    }

    // isLocked has no effect without a PIN: with pin false and isLocked true this still returns
    // false.
    bool locked() const override { return pin && isLocked; }
    bool enabled() const override { return pin; }
    void lock() override
    {
        // Without a PIN there is nothing to lock, so the state stays as it is and no signal goes
        // out.
        if (!pin) return;
        isLocked = true;
        emit changed();
    }
    void setLocked(bool on)
    {
        // Locking brings a PIN along, and unlocking keeps it. From a fresh object, setLocked(true)
        // gives enabled() and locked() both true; setLocked(false) after that leaves enabled()
        // true and locked() false.
        pin = pin || on;
        isLocked = on;
        emit changed();
    }

    bool pin = false;
    bool isLocked = false;
};

// Media details a test hands out per entry URL; everything else is unsupported.
class FakeMediaInfo : public MediaInfoController {
public:
    // The base needs a loader and a cache to be constructed, but lookup() and ensure() below do
    // not pass anything on to it.
    FakeMediaInfo()
        : MediaInfoController(std::make_shared<HttpMediaInfoLoader>(), std::make_shared<NoMediaInfoCache>())
    {
    }

    MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr&) const override
    {
        // Asks contains() first, because value() on a missing key would give a default-made result
        // instead of the explicit unsupported one. A null entry is unsupported too.
        if (entry && results.contains(entry->url())) return results.value(entry->url());
        return {MediaInfoStatus::unsupported, std::nullopt};
    }
    void ensure(const ChannelPtr& entry, const SeriesPtr&) override
    {
        // Only notes the URL, repeats included. No load starts, so a later lookup() changes only
        // when the test edits results.
        if (entry) ensured.append(entry->url());
    }

    QHash<QString, MediaInfoResult> results;
    QStringList ensured;
};

// Reminder alerts a test puts in place.
class FakeReminderStore : public ReminderStore {
public:
    // Kept for the test to read; alerts() and reminders() do not filter by it.
    void useSource(std::optional<QString> sourceId) override { source = std::move(sourceId); }
    void checkReminders(QDateTime) override {}
    QCoro::Task<void> forget(QString) override { co_return; }
    QList<ProgrammeReminder> alerts() const override { return pending; }
    void dismissAlert(const ProgrammeReminder& reminder) override
    {
        // Signals only when an alert was really removed, so dismissing the same single alert twice
        // emits once.
        if (pending.removeOne(reminder)) emit changed();
    }
    bool hasReminder(const Channel& channel, const Programme& programme) const override
    {
        return book.contains(channel, programme);
    }
    QList<ProgrammeReminder> reminders() const override { return book.reminders(); }
    QCoro::Task<bool> toggleReminder(const Channel& channel, const Programme& programme) override
    {
        const ProgrammeReminder reminder = ProgrammeReminder::of(channel, programme);
        // Must be worked out before the book changes, since it picks the operation and is also the
        // answer: toggling a new reminder returns true, toggling it again returns false.
        const bool added = !book.containsId(reminder.id());
        book = added ? book.add(reminder) : book.remove(reminder);
        emit changed();
        co_return added;
    }
    QCoro::Task<void> removeReminder(const ProgrammeReminder& reminder) override
    {
        // Signals even when the book did not hold the reminder, unlike dismissAlert().
        book = book.remove(reminder);
        emit changed();
        co_return;
    }

    std::optional<QString> source;
    // Independent of the book: toggling or removing a reminder leaves the alerts alone, and
    // dismissing an alert leaves the book alone.
    QList<ProgrammeReminder> pending;
    ReminderBook book;
};

// The groups organized as one entry each, copies best first in the order given; the copies in
// `adult` have adult profiles.
inline LiveOrganizationPtr organizedGroups(const QList<QList<ChannelPtr>>& groups,
                                           const QList<ChannelPtr>& adult = {})
{
    // Two parallel lists, where profiles[i] describes channels[i], so both must grow together in
    // the loop. Groups {{a, b}, {c}} give the channels a, b, c with the keys group0, group0,
    // group1.
    QList<ChannelPtr> channels;
    QList<ChannelProfile> profiles;
    for (qsizetype group = 0; group < groups.size(); ++group) {
        for (const ChannelPtr& copy : groups[group]) {
            ChannelProfile::Fields fields;
            fields.cleanName = copy->name();
            // The key comes from the position of the group, so copies with quite different names
            // still fall together.
            fields.groupKey = QStringLiteral("group%1").arg(group);
            fields.adult = adult.contains(copy);
            channels.append(copy);
            profiles.append(ChannelProfile(fields));
        }
    }
    return organizeLive(channels, {}, {}, {}, ChannelProfileList(profiles));
}

// An organizer that a test switches on with an organization of its own.
class FakeOrganizer : public ChannelOrganizer {
public:
    explicit FakeOrganizer(std::shared_ptr<KeyValueStore> store = std::make_shared<MemoryStore>())
        : ChannelOrganizer(std::move(store), std::make_shared<NoOrganizerProfileCache>())
    {
    }

    bool enabled() const override { return on; }
    // Null while switched off, even if an organization was handed to set().
    LiveOrganizationPtr organization() const override { return on ? organized : nullptr; }
    // The hand-made organization stands alone: no organizing job replaces the shown list later.
    PlaylistPtr apply(PlaylistPtr playlist, const QString&, EpgGuidePtr, const AppLocalizations&,
                      const QString&) override
    {
        return playlist;
    }

    void set(bool enabled, LiveOrganizationPtr organization)
    {
        on = enabled;
        organized = std::move(organization);
        // Emitted after both fields are stored, so a listener that asks enabled() or
        // organization() right away gets the new pair.
        emit changed();
    }

    bool on = false;
    LiveOrganizationPtr organized;
};

// Dialogs that answer for the user and note what was opened.
class FakeHomeDialogs : public HomeDialogs {
public:
    // The parental control is neither asked nor unlocked. The answer is just pinAnswer, which
    // refuses unless the test changes it.
    QCoro::Task<bool> askForPin(ParentalController&, QString message) override
    {
        pinMessages.append(message);
        co_return pinAnswer;
    }
    void showSettingsDialog(std::optional<QString> section) override
    {
        // A call without a section is noted as an empty string, so the length of the list still
        // equals the number of calls.
        settingsSections.append(section.value_or(QString()));
    }
    void showAddSourceDialog(std::optional<QString> sourceId) override
    {
        addSourceRequests.append(sourceId.value_or(QString()));
    }
    QCoro::Task<void> showDownloadsDialog(DownloadController&) override
    {
        ++downloadsShown;
        co_return;
    }
    QCoro::Task<bool> showReminderAlert(ProgrammeReminder reminder, QDateTime) override
    {
        alertsShown.append(reminder);
        co_return watchAnswer;
    }

    QCoro::Task<void> showOrganizeChannelDialog(ChannelPtr channel,
                                                std::optional<OrganizeFavoriteOption> favorite) override
    {
        // A null channel is noted with an empty name instead of being dereferenced.
        organizeAsked.append({channel ? channel->name() : QString(), favorite.has_value()});
        co_return;
    }

    QCoro::Task<std::optional<bool>> askCompleteList(QString sourceName) override
    {
        completeListAsked.append(sourceName);
        co_return completeListAnswer;
    }
    QCoro::Task<std::optional<bool>> askPanelGuide(QString sourceName) override
    {
        panelGuideAsked.append(sourceName);
        co_return panelGuideAnswer;
    }
    QCoro::Task<std::optional<HomeViewStyle>> showHomeViewChoice() override
    {
        ++homeViewAsked;
        co_return homeViewAnswer;
    }

    bool pinAnswer = false;
    bool watchAnswer = false;
    // Three answers are possible: true, false and, by default, nullopt for a question left without
    // an answer.
    std::optional<bool> completeListAnswer;
    std::optional<bool> panelGuideAnswer;
    // Not optional, unlike the answers above: this dialog always comes back with a style.
    HomeViewStyle homeViewAnswer = HomeViewStyle::enhanced;
    QStringList completeListAsked;
    QStringList panelGuideAsked;
    int homeViewAsked = 0;
    QStringList pinMessages;
    QStringList settingsSections;
    QStringList addSourceRequests;
    int downloadsShown = 0;
    QList<ProgrammeReminder> alertsShown;
    // The channel's name and whether the favorite action was offered.
    QList<std::pair<QString, bool>> organizeAsked;
};
