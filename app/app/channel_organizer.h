#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

#include "app/app/organizer_profile_cache.h"
#include "app/stores/key_value_store.h"
#include "core/epg/epg_guide.h"
#include "core/models/playlist.h"
#include "core/organize/live_organization.h"

#include <QSet>

class AppLocalizations;

// The organized view of the live channels that the application shows: classified, merged and
// grouped by one dimension, with the user's edits per playlist source. One per process; the
// application controller passes every shown playlist through `apply`.
class ChannelOrganizer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "organizer_enabled";
    static constexpr const char* editsKeyPrefix = "organizer_edits_";

    static constexpr const char* introSeenKey = "organizer_intro_seen";

    ChannelOrganizer(std::shared_ptr<KeyValueStore> store, std::shared_ptr<OrganizerProfileCache> profiles,
                     QObject* parent = nullptr);

    // Start-up, before the organizer exists: an installation that already has playlists keeps
    // the organizer off, a new one gets it on. A stored choice is never changed.
    static QCoro::Task<void> applyInstallDefault(KeyValueStore& store);

    // Whether the organizer is switched on. The classifier has not been built yet, so it stays
    // off whatever "organizer_enabled" holds, and every answer below is the organizer-off one.
    virtual bool enabled() const;
    // The organized live list while on and organized; null otherwise. Screens use it as their
    // one test for organizer features.
    virtual LiveOrganizationPtr organization() const { return nullptr; }
    // The first copy of the channel's entry, best first, that is neither the channel nor tried.
    ChannelPtr alternativeFor(const Channel& channel, const QSet<QString>& tried) const;
    // Organized and the intro notice not dismissed ("organizer_intro_seen").
    bool introPending() const;
    QCoro::Task<void> dismissIntro();

    // The playlist to display for a loaded one. The classifier has not been built yet, so
    // this gives the playlist unchanged whether or not the organizer is on.
    PlaylistPtr apply(PlaylistPtr playlist, const QString& snapshotCacheKey, EpgGuidePtr guide,
                      const AppLocalizations& l10n, const QString& sourceId);

    // A removed source: its edits and its profile files go.
    QCoro::Task<void> forgetSource(QString sourceId);

    KeyValueStore& store() const { return *store_; }
    OrganizerProfileCache& profiles() const { return *profiles_; }

signals:
    void changed();

private:
    std::shared_ptr<KeyValueStore> store_;
    std::shared_ptr<OrganizerProfileCache> profiles_;
};
