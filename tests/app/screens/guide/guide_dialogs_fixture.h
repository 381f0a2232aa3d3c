/*
 * Builds the channels, programmes and reminders that the guide dialog tests share, all on one
 * fixed UTC day so that results don't hang on today's date. Times go into programmes, and
 * programmes with a channel into reminders kept by real preferences over memory.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

#include "app/guide/guide_prefs.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/stores/memory_store.h"
#include "core/epg/programme.h"
#include "core/models/channel.h"

// Channels, programmes and real reminders (over an in-memory store) for the guide's dialogs.
inline QDateTime guideDialogsAt(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute), Qt::UTC);
}

inline ChannelPtr guideDialogsChannel(const QString& name = QStringLiteral("La 1"), int number = 1)
{
    ChannelFields fields;
    fields.name = name;
    // The number alone sets the path, so channels with different numbers get different addresses.
    fields.url = QStringLiteral("http://iptv.example/live/u/p/%1.ts").arg(number);
    return Channel::create(fields);
}

inline Programme guideDialogsProgramme(const QDateTime& start, int minutes,
                                       const QString& title = QStringLiteral("Telediario"))
{
    Programme programme;
    programme.start = EpgTime::fromDateTime(start);
    programme.stop = EpgTime::fromDateTime(start.addSecs(qint64(minutes) * 60));
    programme.title = title;
    return programme;
}

struct GuideDialogsReminders {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // Built from the store, so the store has to stay declared before it.
    GuidePrefs prefs{store};
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));

    // Reminders are saved per source, here under guide_reminders.s1.
    GuideDialogsReminders() { prefs.useSource(QStringLiteral("s1")); }
};
