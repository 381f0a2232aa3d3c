#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/organize/organizer_profile_cache.h"
#include "app/stores/key_value_store.h"
#include "core/epg/epg_guide.h"
#include "core/models/playlist.h"
#include "core/models/playlist_binary_reader.h"
#include "core/organize/channel_dimensions.h"
#include "core/organize/channel_edits.h"
#include "core/organize/live_organization.h"
#include "core/organize/organize_job.h"

class AppLocalizations;

// The organized view of the live channels that the application shows: classified, merged and
// grouped by one dimension, with the user's edits per playlist source. One per process; the
// application controller passes every shown playlist through `apply`.
//
// Every list, whatever its size, is classified, organized and built on a worker: `apply` never
// walks the list. It answers the output made for what it is asked, else starts the work and
// answers the previous output (or the input while there is none); the result is published, and
// listeners notified, as soon as it arrives. The profiles of the input are kept, so an edit, a
// new guide or another country reorganize without classifying again.
class ChannelOrganizer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program entry")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool computing READ computing NOTIFY changed)
    Q_PROPERTY(QString dimensionName READ dimensionName NOTIFY changed)
    Q_PROPERTY(bool organized READ organized NOTIFY changed)
public:
    static constexpr const char* enabledKey = "organizer_enabled";
    static constexpr const char* dimensionKey = "organizer_dimension";
    static constexpr const char* editsKeyPrefix = "organizer_edits_";
    static constexpr const char* introSeenKey = "organizer_intro_seen";

    // The platform's country code as it stands, nothing when the locale names none.
    using CountrySource = std::function<std::optional<QString>()>;

    ChannelOrganizer(std::shared_ptr<KeyValueStore> store, std::shared_ptr<OrganizerProfileCache> profiles,
                     QObject* parent = nullptr);
    ~ChannelOrganizer() override;

    // Start-up, before the organizer exists: an installation that already has playlists keeps
    // the organizer off, a new one gets it on. A stored choice is never changed.
    static QCoro::Task<void> applyInstallDefault(KeyValueStore& store);

    // "organizer_enabled" is "on". Settings are read at each use, never kept.
    virtual bool enabled() const;
    QCoro::Task<void> setEnabled(bool on);
    // "organizer_dimension"; genre when unset or unknown.
    ChannelDimension dimension() const;
    QString dimensionName() const { return nameOf(dimension()); }
    QCoro::Task<void> setDimension(ChannelDimension dimension);
    Q_INVOKABLE void switchEnabled(bool on);
    Q_INVOKABLE void switchDimension(const QString& name);

    // Work for the current input is under way (its result not published yet).
    bool busy() const { return busy_; }
    // On, and the input has no organization yet.
    bool computing() const { return enabled() && computing_; }
    // The organized live list while on and organized; null otherwise. Screens use it as their
    // one test for organizer features.
    virtual LiveOrganizationPtr organization() const { return enabled() ? organization_ : nullptr; }
    bool organized() const { return organization() != nullptr; }
    // The input's organization, also while off.
    const LiveOrganizationPtr& currentOrganization() const { return organization_; }
    // The source id of the input.
    const std::optional<QString>& sourceId() const { return sourceId_; }

    // The first copy of the channel's entry, best first, that is neither the channel nor tried.
    ChannelPtr alternativeFor(const Channel& channel, const QSet<QString>& tried) const;
    // Organized and the intro notice not dismissed ("organizer_intro_seen").
    bool introPending() const;
    QCoro::Task<void> dismissIntro();

    // The source's edits (none without a source id); read once from the store, then cached.
    ChannelEdits editsFor(const std::optional<QString>& sourceId);
    // Applies the edit to the source's edits and stores them (an empty result removes the key);
    // the input of that source is reorganized from its kept profiles.
    QCoro::Task<void> editSource(QString sourceId, std::function<ChannelEdits(const ChannelEdits&)> edit);
    // The category keys the move picker offers for the dimension: its fixed keys, then the
    // organization's own categories (never "genre:adult", never a "none:" key).
    QStringList moveTargets(ChannelDimension dimension) const;

    // The playlist to display for a loaded one: the very playlist while off; otherwise the
    // organized copy made for this playlist, source, guide, country, edits, dimension and
    // language, or, while that is being made, the previous one (the playlist itself when there
    // is none). Never walks the list and never notifies. Virtual so that tests can hand over
    // an organization of their own without a job running beside them.
    virtual PlaylistPtr apply(PlaylistPtr playlist, const QString& snapshotCacheKey, EpgGuidePtr guide,
                      const AppLocalizations& l10n, const QString& sourceId);

    // Starts reading the profiles stored for a list's cache key on a worker before the list
    // itself is read (at start-up, beside its snapshot): the next organization of that key takes
    // them instead of reading the file after the list. Nothing while off.
    void readProfilesAhead(const QString& cacheKey);
    // Whether the key's profiles may be on disk (a file this organizer reads is there): without
    // them, organizing means classifying from nothing.
    QCoro::Task<bool> profilesStored(QString cacheKey);

    // What the reading side of a stored list calls: `decoded` with the live channels as they are
    // decoded, then `read` with the list once it is read (null when it could not be).
    struct WhenRead {
        LiveChannelsDecoded decoded;
        std::function<void(const PlaylistPtr&)> read;
        explicit operator bool() const { return bool(read); }
    };
    // At start-up, once the key's profiles are being read ahead: what the worker that reads the
    // list calls. There, when the profiles were stored for that very list, the list is organized
    // as `apply` would for this source, guide and language, without waiting for a turn of this
    // thread (busy loading the window meanwhile); what each channel needs of itself alone is
    // worked out while the rest is still decoded. Nothing is classified there. The next apply of
    // that very list, asking the same, takes the result. Empty while off or without a read ahead
    // of the key.
    WhenRead organizeWhenRead(const QString& cacheKey, const QString& sourceId, EpgGuidePtr guide,
                              const AppLocalizations& l10n);

    // A removed source: its edits and its profile files go; its input too.
    QCoro::Task<void> forgetSource(QString sourceId);

    // The device's country, upper case ("US" when the platform names none).
    QString deviceCountry() const;
    // Deprecated codes replaced, then through countryOfLocale.
    static QString countryOfPlatformCode(const std::optional<QString>& code);
    // Trimmed and upper-cased; "US" when absent or blank.
    static QString countryOfLocale(const std::optional<QString>& code);
    // Tests put a country of their own in place of the platform's.
    void setCountrySource(CountrySource source) { countrySource_ = std::move(source); }

    KeyValueStore& store() const { return *store_; }
    OrganizerProfileCache& profiles() const { return *profiles_; }

signals:
    void changed();

private:
    // What an organization is made from, besides the input and its profiles.
    struct Basis {
        EpgGuidePtr guide;
        QString country;
        quint64 editsVersion = 0;
        bool operator==(const Basis&) const = default;
    };
    // What an output is made for.
    struct Want {
        Basis basis;
        ChannelDimension dimension = ChannelDimension::genre;
        QString localeName;
        bool operator==(const Want&) const = default;
    };

    struct ReadOrganization;

    void resetInput();
    // The organization made where the input was read, when it was made for it and `want`.
    OrganizeJobResultPtr takeReadOrganization(const Want& want);
    void startWork(const Want& want, const AppLocalizations& l10n);
    QCoro::Task<void> runWork(Want want, const AppLocalizations* l10n, quint64 generation, quint64 job,
                              std::stop_token stop);
    void saveProfiles(const QList<ChannelPtr>& live, std::shared_ptr<const ChannelProfileList> profiles) const;

    std::shared_ptr<KeyValueStore> store_;
    std::shared_ptr<OrganizerProfileCache> profiles_;
    CountrySource countrySource_;
    QHash<QString, ChannelEdits> editsCache_;

    PlaylistPtr input_;
    std::optional<QString> sourceId_;
    QString cacheKey_;
    std::shared_ptr<const ChannelProfileList> keptProfiles_;
    // The profile file read ahead for that key; taken by the next organization.
    QString aheadKey_;
    QFuture<std::shared_ptr<OrganizerProfileCache::ReadAhead>> ahead_;
    // The organization of a list on the worker that reads it (see organizeWhenRead).
    std::shared_ptr<ReadOrganization> readOrganization_;
    LiveOrganizationPtr organization_;
    std::optional<Basis> organizedBasis_;
    PlaylistPtr output_;
    std::optional<Want> outputWant_;
    // What the running (or failed) work was asked for: asking again starts nothing.
    std::optional<Want> requested_;
    quint64 editsVersion_ = 0;
    quint64 generation_ = 0;
    quint64 jobGeneration_ = 0;
    std::stop_source jobStop_;
    bool computing_ = false;
    bool busy_ = false;
    bool starting_ = false;
};
