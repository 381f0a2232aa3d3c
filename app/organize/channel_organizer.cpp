/*
 * Keeps one input playlist and has its organized copy made on workers. `apply` compares what is
 * wanted (guide, country, edits version, dimension, language) with what the output was made for;
 * when they differ it starts `runWork`, which publishes the result and emits `changed`, so that
 * the next `apply` answers it. Generation counters and a stop source void work that has been
 * superseded. At start-up `readProfilesAhead` comes first, then `organizeWhenRead`, whose result
 * crosses from the reading worker in a `ReadOrganization` and is picked up by
 * `takeReadOrganization`.
 */
#include "app/organize/channel_organizer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include "app/l10n/app_localizations.h"
#include "app/organize/organizer_labels.h"
#include "app/platform/system_locales.h"
#include "core/models/library_keys.h"
#include "core/organize/live_list_ahead.h"
#include "core/organize/organize_job.h"
#include "core/util/ascii_case.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/off_thread.h"
#include "core/util/release_off_thread.h"
#include "core/util/start_detached.h"

namespace {

CategoryLabelFunction organizerLabelFunction(const AppLocalizations* l10n)
{
    // Catalogues are immutable and live as long as the process, so the worker may read one.
    return [l10n](const QString& key) { return organizerCategoryLabel(*l10n, key); };
}

} // namespace

// Shared with the worker that reads the list: written there, read here once `finished` says so.
struct ChannelOrganizer::ReadOrganization {
    QString cacheKey;
    QString sourceId;
    // The request as it stood when the read was set up; the result is used only if `apply` later
    // asks for exactly this.
    Want want;
    OrganizeJobInput input; // all but the playlist and where its profiles come from
    QFuture<std::shared_ptr<OrganizerProfileCache::ReadAhead>> ahead;
    // The live channels' own work, done as they are decoded; dropped once the list is read.
    std::unique_ptr<LiveListAhead> decoding;
    // Requested from the organizer's side when the result is no longer wanted; the worker's
    // callbacks check it before doing costly work.
    std::stop_source stop;
    PlaylistPtr playlist;
    OrganizeJobResultPtr result;
    std::atomic<bool> finished = false;
};

ChannelOrganizer::ChannelOrganizer(std::shared_ptr<KeyValueStore> store,
                                   std::shared_ptr<OrganizerProfileCache> profiles, QObject* parent)
    : QObject(parent), store_(std::move(store)), profiles_(std::move(profiles)), countrySource_(systemCountryCode)
{
}

ChannelOrganizer::~ChannelOrganizer()
{
    // Running work is told to stop but not waited for: the jobs own copies or shared pointers of
    // what they use, and `runWork` checks its guarded pointer before touching a field.
    jobStop_.request_stop();
    if (readOrganization_) readOrganization_->stop.request_stop();
}

QCoro::Task<void> ChannelOrganizer::applyInstallDefault(KeyValueStore& store)
{
    const QString key = QString::fromLatin1(enabledKey);
    // A stored value of either kind ends it here. Otherwise a store holding "sources" or
    // "selected_source" gets "off", and one known to hold neither gets "on".
    if (store.getString(key)) co_return;
    // Sources that could not be read are an installation's all the same.
    const bool existingInstallation = !store.valueKnown(QStringLiteral("sources")) ||
                                      store.getString(QStringLiteral("sources")) ||
                                      store.getString(QStringLiteral("selected_source"));
    auto write = store.setString(key, existingInstallation ? QStringLiteral("off") : QStringLiteral("on"));
    co_await std::move(write);
}

bool ChannelOrganizer::enabled() const
{
    return store_->getString(QString::fromLatin1(enabledKey)) == QLatin1String("on");
}

QCoro::Task<void> ChannelOrganizer::setEnabled(bool on)
{
    if (on == enabled()) co_return;
    // The store is held by a local shared pointer and the organizer by a guarded one, because the
    // organizer may be destroyed while the write is awaited.
    std::shared_ptr<KeyValueStore> store = store_;
    QPointer<ChannelOrganizer> self(this);
    auto write = store->setString(QString::fromLatin1(enabledKey), on ? QStringLiteral("on") : QStringLiteral("off"));
    co_await std::move(write);
    // The input and its organization stay: switching back on shows them again at once.
    if (self) emit self->changed();
}

ChannelDimension ChannelOrganizer::dimension() const
{
    const std::optional<QString> stored = store_->getString(QString::fromLatin1(dimensionKey));
    if (!stored) return ChannelDimension::genre;
    // A name that matches no dimension falls back to genre, so an unknown stored value cannot
    // leave the view without a grouping.
    return channelEnumNamed<ChannelDimension>(*stored).value_or(ChannelDimension::genre);
}

QCoro::Task<void> ChannelOrganizer::setDimension(ChannelDimension dimension)
{
    if (dimension == this->dimension()) co_return;
    std::shared_ptr<KeyValueStore> store = store_;
    QPointer<ChannelOrganizer> self(this);
    auto write = store->setString(QString::fromLatin1(dimensionKey), QString(nameOf(dimension)));
    co_await std::move(write);
    if (self) emit self->changed();
}

void ChannelOrganizer::switchEnabled(bool on)
{
    startDetached(setEnabled(on), QStringLiteral("[Vexilo] Guardar el organizador falló"));
}

void ChannelOrganizer::switchDimension(const QString& name)
{
    // An unknown name is ignored: nothing is stored and nobody is notified.
    if (const std::optional<ChannelDimension> dimension = channelEnumNamed<ChannelDimension>(name))
        startDetached(setDimension(*dimension), QStringLiteral("[Vexilo] Guardar la agrupación falló"));
}

ChannelPtr ChannelOrganizer::alternativeFor(const Channel& channel, const QSet<QString>& tried) const
{
    const LiveOrganizationPtr organized = organization();
    if (!organized) return nullptr;
    const QString key = contentKey(channel);
    // Copies are compared by content key, not by pointer, so the channel itself is skipped even
    // when the caller holds another object for it. Passing the keys already tried makes repeated
    // calls move down the list until null.
    for (const ChannelPtr& copy : organized->alternativesOf(channel)) {
        const QString copyKey = contentKey(*copy);
        if (copyKey != key && !tried.contains(copyKey)) return copy;
    }
    return nullptr;
}

bool ChannelOrganizer::introPending() const
{
    // `organization()` is null while the organizer is off, so the notice is pending only when
    // there is an organized list to introduce.
    return organization() && store_->getString(QString::fromLatin1(introSeenKey)) != QLatin1String("yes");
}

QCoro::Task<void> ChannelOrganizer::dismissIntro()
{
    const QString key = QString::fromLatin1(introSeenKey);
    if (store_->getString(key) == QLatin1String("yes")) co_return;
    std::shared_ptr<KeyValueStore> store = store_;
    QPointer<ChannelOrganizer> self(this);
    auto write = store->setString(key, QStringLiteral("yes"));
    co_await std::move(write);
    if (self) emit self->changed();
}

ChannelEdits ChannelOrganizer::editsFor(const std::optional<QString>& sourceId)
{
    if (!sourceId) return {};
    const auto cached = editsCache_.constFind(*sourceId);
    if (cached != editsCache_.constEnd()) return *cached;
    ChannelEdits edits = ChannelEdits::decode(store_->getString(QString::fromLatin1(editsKeyPrefix) + *sourceId));
    // Sources without stored edits are cached too, so later calls for them do not read the store
    // again.
    editsCache_.insert(*sourceId, edits);
    return edits;
}

QCoro::Task<void> ChannelOrganizer::editSource(QString sourceId, std::function<ChannelEdits(const ChannelEdits&)> edit)
{
    const ChannelEdits edits = edit(editsFor(sourceId));
    // Cached before the write is awaited, so an `apply` or a second edit arriving meanwhile
    // already builds on the new edits.
    editsCache_.insert(sourceId, edits);
    // The next apply for this source reorganizes; the previous output stays shown meanwhile.
    if (sourceId_ == sourceId) ++editsVersion_;
    std::shared_ptr<KeyValueStore> store = store_;
    QPointer<ChannelOrganizer> self(this);
    const QString key = QString::fromLatin1(editsKeyPrefix) + sourceId;
    if (edits.isEmpty()) {
        auto removing = store->remove(key);
        co_await std::move(removing);
    } else {
        auto writing = store->setString(key, edits.encode());
        co_await std::move(writing);
    }
    if (self) emit self->changed();
}

QStringList ChannelOrganizer::moveTargets(ChannelDimension dimension) const
{
    QStringList keys;
    const QString prefix = QString(nameOf(dimension)) + u':';
    // Walks the values from 0 to the count minus one, so the enums passed here must number their
    // values contiguously from zero. Adult is left out at compile-time cost only for the genre
    // enum.
    const auto addFixed = [&]<typename E>(E) {
        for (int i = 0; i < channelEnumCount<E>; ++i) {
            const E value = E(i);
            if constexpr (std::is_same_v<E, ChannelGenre>)
                if (value == ChannelGenre::adult) continue;
            keys.append(prefix + nameOf(value));
        }
    };
    switch (dimension) {
    case ChannelDimension::genre: addFixed(ChannelGenre{}); break;
    case ChannelDimension::quality: addFixed(ChannelQuality{}); break;
    case ChannelDimension::type: addFixed(ChannelType{}); break;
    default: break;
    }
    // Reads the member rather than `organization()`, so an organization kept while the organizer
    // is off still contributes its categories.
    if (!organization_) return keys;
    // Seeded with the fixed keys: a category of the organization that is also a fixed key is
    // offered once, in its fixed place.
    QSet<QString> offered(keys.cbegin(), keys.cend());
    for (const OrganizedCategory& category : organization_->categories(dimension)) {
        if (category.key == u"genre:adult" || category.key.startsWith(u"none:")) continue;
        if (offered.contains(category.key)) continue;
        offered.insert(category.key);
        keys.append(category.key);
    }
    return keys;
}

PlaylistPtr ChannelOrganizer::apply(PlaylistPtr playlist, const QString& snapshotCacheKey, EpgGuidePtr guide,
                                    const AppLocalizations& l10n, const QString& sourceId)
{
    if (!playlist || !enabled()) return playlist;
    // The input is recognized by pointer, not by content: a list loaded again is a new input even
    // if its channels are equal, and its kept profiles and output are dropped. The cache key is
    // taken only here, together with the input it belongs to.
    if (playlist != input_ || sourceId_ != sourceId) {
        resetInput();
        input_ = playlist;
        sourceId_ = sourceId;
        cacheKey_ = snapshotCacheKey;
    }
    // Everything besides the input that the output depends on. An edit changes it through the
    // version number, so the edits themselves need not be compared.
    const Want want{{std::move(guide), deviceCountry(), editsVersion_}, dimension(), l10n.localeName()};
    if (output_ && outputWant_ == want) {
        // Work for something since given up (a dimension switched and back) has nothing to add.
        if (requested_ && requested_ != want) {
            // For example, with a genre output shown, switching to quality starts a job; switching
            // back matches the output again. Raising the job number keeps the quality job from
            // publishing over it when it ends.
            requested_.reset();
            busy_ = false;
            ++jobGeneration_;
            jobStop_.request_stop();
        }
        return output_;
    }
    // Repeated calls while the same work runs start nothing, and neither do calls after it failed,
    // since `requested_` is then still set.
    if (requested_ != want) startWork(want, l10n);
    return output_ ? output_ : playlist;
}

void ChannelOrganizer::startWork(const Want& want, const AppLocalizations& l10n)
{
    requested_ = want;
    // The number is raised before the old job is stopped, so that job is already out of date
    // whenever it resumes. A stop source cannot be reset once used, hence the new one for the job
    // about to start.
    ++jobGeneration_;
    jobStop_.request_stop();
    jobStop_ = std::stop_source();
    // Computing means there is nothing organized to show yet; a change of dimension with an
    // organization at hand counts as busy only.
    if (!organization_) computing_ = true;
    busy_ = true;
    starting_ = true;
    // The coroutine runs at once up to its first real wait, and `starting_` marks that stretch so
    // that it can avoid publishing inside `apply`. Dropping the task object does not cancel it.
    QCoro::Task<void> running = runWork(want, &l10n, generation_, jobGeneration_, jobStop_.get_token());
    starting_ = false;
}

QCoro::Task<void> ChannelOrganizer::runWork(Want want, const AppLocalizations* l10n, quint64 generation,
                                            quint64 job, std::stop_token stop)
{
    QPointer<ChannelOrganizer> self(this);
    // True while neither the input nor the job has been replaced. The guarded pointer is tested
    // first, because the counters are members and cannot be read once the organizer is gone.
    const auto current = [&] { return self && generation_ == generation && jobGeneration_ == job; };
    const PlaylistPtr input = input_;
    const CategoryLabelFunction label = organizerLabelFunction(l10n);
    // The kept organization serves another dimension or language as it stands.
    const bool rebuildOnly = organization_ && organizedBasis_ == want.basis;
    LiveOrganizationPtr organization;
    std::shared_ptr<const ChannelProfileList> profiles;
    OrganizeProfileOrigin origin = OrganizeProfileOrigin::kept;
    PlaylistPtr output;
    try {
        OrganizeJobResultPtr readResult = rebuildOnly ? nullptr : takeReadOrganization(want);
        // With an unchanged guide, country and edits version, only the playlist is built again
        // from the organization at hand. Moving from genre to quality takes this path; an edit
        // does not, because it raises `editsVersion_`.
        if (rebuildOnly) {
            organization = organization_;
            auto building = buildOrganizedPlaylistOffThread(input, organization, want.dimension, label, stop);
            output = co_await std::move(building);
        } else if (readResult) {
            // Already organized where the list was read, so no job runs. Without a wait on this
            // path, control may still be inside `apply` here, which the `starting_` check below
            // handles.
            organization = readResult->organization;
            profiles = readResult->profiles;
            origin = readResult->profileOrigin;
            output = readResult->playlist;
            readResult.reset();
        } else {
            OrganizeJobInput jobInput;
            jobInput.playlist = input;
            jobInput.edits = editsFor(sourceId_);
            jobInput.deviceCountry = want.basis.country;
            jobInput.dimension = want.dimension;
            jobInput.label = label;
            // Profiles kept from an earlier organization of this input, null for a new one; they
            // let an edit or a new guide skip classifying.
            jobInput.keptProfiles = keptProfiles_;
            jobInput.guide = want.basis.guide;
            std::shared_ptr<OrganizerProfileCache> cache = profiles_;
            // A read ahead serves one organization of its key; one of another key lets it go.
            const QFuture<std::shared_ptr<OrganizerProfileCache::ReadAhead>> ahead =
                aheadKey_ == cacheKey_ ? ahead_ : QFuture<std::shared_ptr<OrganizerProfileCache::ReadAhead>>();
            aheadKey_.clear();
            ahead_ = {};
            // Called by the job, so it captures the cache, the key and the future rather than the
            // organizer. `result()` blocks until the read ahead ends. A file found missing answers
            // nothing without looking again; stored profiles are matched against the live
            // channels; any other outcome reads the cache directly.
            jobInput.profileStore.read = [cache, key = cacheKey_,
                                          ahead](const QList<ChannelPtr>& live) -> std::optional<ChannelProfileList> {
                if (ahead.isValid()) {
                    const std::shared_ptr<OrganizerProfileCache::ReadAhead> found = ahead.result();
                    if (found && found->missing) return std::nullopt;
                    if (found && found->stored) return takeProfilesFor(*found->stored, live);
                }
                return cache->read(key, live);
            };
            OrganizeJobResultPtr result;
            {
                // The task, and the future inside it, go before the result is looked at.
                auto running = runOrganizeJobOffThread(std::move(jobInput), stop);
                result = co_await std::move(running);
            }
            if (result) {
                organization = result->organization;
                profiles = result->profiles;
                origin = result->profileOrigin;
                output = result->playlist;
                result.reset();
            }
        }
        // A job that ended before apply returned is published on the next turn: apply never
        // notifies.
        if (self && starting_) {
            // A wait of zero milliseconds returns to the event loop first, so `apply` finishes and
            // clears `starting_` before `changed` can be emitted.
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
        }
    } catch (...) {
        // A superseded job fails silently: the flags now belong to the newer one and must not be
        // cleared here.
        if (!current()) co_return;
        consoleLine(QStringLiteral("[Vexilo] Organizar la lista grande falló: ") + failureText(std::current_exception()));
        // `requested_` stays: the same request is not retried until something changes.
        computing_ = false;
        busy_ = false;
        emit changed();
        co_return;
    }
    if (!current() || !output) {
        // Results that will not be published are released on a worker, since freeing a large list
        // here could hold up this thread. The fields are left alone, as a newer job may own them.
        releaseOffThread(std::move(organization), std::move(profiles), std::move(output));
        co_return;
    }
    // Only profiles classified by this job are written; those kept or read from the store would be
    // saved again for nothing.
    if (origin == OrganizeProfileOrigin::classified) saveProfiles(input->catalog().live, profiles);
    // The new values go in and the old ones are released off this thread. A rebuild brings no
    // profiles, so the null test keeps the ones at hand instead of overwriting them.
    releaseOffThread(std::exchange(output_, std::move(output)),
                     std::exchange(organization_, std::move(organization)),
                     profiles ? std::exchange(keptProfiles_, std::move(profiles)) : nullptr);
    // Basis and want are recorded along with the output they describe: the first decides whether a
    // later job can just rebuild, the second whether `apply` can answer without a job.
    organizedBasis_ = want.basis;
    outputWant_ = want;
    requested_.reset();
    computing_ = false;
    busy_ = false;
    // Emitted last, when every field is consistent, because a listener may call `apply` straight
    // from the signal.
    emit changed();
}

void ChannelOrganizer::saveProfiles(const QList<ChannelPtr>& live,
                                    std::shared_ptr<const ChannelProfileList> profiles) const
{
    // Not awaited: a cache that cannot be written only means classifying again next time.
    QThreadPool::globalInstance()->start([cache = profiles_, key = cacheKey_, live, profiles = std::move(profiles)] {
        // Works from captured copies of the key and the channel list, so a change of input or the
        // end of the organizer does not affect the write.
        cache->write(key, live, *profiles);
    });
}

void ChannelOrganizer::resetInput()
{
    // Raising both counters makes any running job out of date before its fields are cleared.
    // `readOrganization_` is left alone on purpose: `apply` resets for a new input and then starts
    // the work that may take it.
    ++generation_;
    ++jobGeneration_;
    jobStop_.request_stop();
    releaseOffThread(std::exchange(input_, nullptr), std::exchange(keptProfiles_, nullptr),
                     std::exchange(organization_, nullptr), std::exchange(output_, nullptr));
    sourceId_.reset();
    organizedBasis_.reset();
    outputWant_.reset();
    requested_.reset();
    computing_ = false;
    busy_ = false;
}

ChannelOrganizer::WhenRead ChannelOrganizer::organizeWhenRead(const QString& cacheKey, const QString& sourceId,
                                                              EpgGuidePtr guide, const AppLocalizations& l10n)
{
    // One list is followed at a time; an earlier one is stopped and let go. Its callbacks hold
    // their own reference, so they stay callable on the worker.
    if (readOrganization_) {
        readOrganization_->stop.request_stop();
        releaseOffThread(std::exchange(readOrganization_, nullptr));
    }
    // Needs `readProfilesAhead` called earlier for the same key, with its future not yet taken by
    // another organization.
    if (!enabled() || aheadKey_ != cacheKey || !ahead_.isValid()) return {};
    auto read = std::make_shared<ReadOrganization>();
    read->cacheKey = cacheKey;
    read->sourceId = sourceId;
    // Settings, country and edits are all read here, on the organizer's thread. The callbacks
    // below capture only `read`, so the worker never touches the organizer.
    read->want = Want{{guide, deviceCountry(), editsVersion_}, dimension(), l10n.localeName()};
    read->input.edits = editsFor(sourceId);
    read->input.deviceCountry = read->want.basis.country;
    read->input.dimension = read->want.dimension;
    read->input.label = organizerLabelFunction(&l10n);
    read->input.guide = std::move(guide);
    read->input.storedProfilesOnly = true;
    // The profiles read ahead are that organization's: any other organization of the key reads
    // the file again.
    read->ahead = std::exchange(ahead_, {});
    aheadKey_.clear();
    // The profiles read ahead, once they are, group the channels by name as the list is read.
    read->decoding = std::make_unique<LiveListAhead>(
        read->input.edits, [ahead = read->ahead]() -> std::shared_ptr<const StoredProfiles> {
            // Asked while channels are still being decoded, so it never waits: until the profiles
            // are in, it answers null.
            if (!ahead.isFinished()) return nullptr;
            const std::shared_ptr<OrganizerProfileCache::ReadAhead> found = ahead.result();
            if (!found || !found->stored) return nullptr;
            // An aliasing pointer: it points at the stored profiles but shares ownership of the
            // whole read-ahead result, so they live as long as anyone uses them.
            return std::shared_ptr<const StoredProfiles>(found, &*found->stored);
        });
    readOrganization_ = read;
    WhenRead follow;
    // Both are called on the reading worker, `decoded` before `read`.
    follow.decoded = [read](qsizetype count, qsizetype from, const QList<ChannelPtr>& run) {
        if (read->decoding && !read->stop.stop_requested()) read->decoding->add(count, from, run);
    };
    follow.read = [read](const PlaylistPtr& playlist) {
        // A second call is ignored: once `finished` is set, the other side may be reading or
        // moving the result.
        if (read->finished.load(std::memory_order_acquire)) return;
        // Nothing of a list that could not be read is kept.
        const std::unique_ptr<LiveListAhead> decoding = std::move(read->decoding);
        OrganizeJobResultPtr result;
        try {
            const std::shared_ptr<OrganizerProfileCache::ReadAhead> found =
                playlist ? read->ahead.result() : nullptr;
            // Without a list, without stored profiles or after a stop request, the result stays
            // null and `runWork` organizes the list itself.
            if (found && found->stored && !read->stop.stop_requested()) {
                OrganizeJobInput input = read->input;
                input.playlist = playlist;
                const std::optional<LiveListAhead::Ready> ready =
                    decoding ? decoding->finish(playlist->catalog().live) : std::nullopt;
                QString fingerprint;
                if (ready) {
                    input.prepared = ready->prepared;
                    fingerprint = ready->fingerprint;
                    // Used in place: what was grouped by name with them stands.
                    input.storedProfiles = ready->profiles;
                }
                // When the decoding side had everything ready, profiles are matched by channel
                // count and the fingerprint already worked out; otherwise they are matched from
                // the list itself.
                input.profileStore.read = [found, fingerprint](const QList<ChannelPtr>& live) {
                    return fingerprint.isEmpty() ? takeProfilesFor(*found->stored, live)
                                                 : takeProfilesFor(*found->stored, live.size(), fingerprint);
                };
                result = runOrganizeJob(input, read->stop.get_token());
            }
        } catch (...) {
            // Organized again the usual way, which reports what failed.
            result.reset();
        }
        read->playlist = playlist;
        read->result = std::move(result);
        // Must come last. The release store pairs with the acquire loads in `takeReadOrganization`
        // and `profilesStored`, so a thread that sees true also sees the playlist and result
        // written above.
        read->finished.store(true, std::memory_order_release);
    };
    return follow;
}

OrganizeJobResultPtr ChannelOrganizer::takeReadOrganization(const Want& want)
{
    // Until the list is read, the work may be for another input.
    if (!readOrganization_ || !readOrganization_->finished.load(std::memory_order_acquire)) return nullptr;
    // Taken out whether or not it fits, so it is offered once; a later job cannot pick up a stale
    // one.
    std::shared_ptr<ReadOrganization> read = std::exchange(readOrganization_, nullptr);
    OrganizeJobResultPtr result;
    // The playlist must be the same object, with the same key, source and request. Say the
    // dimension was changed after the read began: `want` then differs and the result is discarded.
    // Kept profiles mean the input was organized before, so the result is not needed.
    if (read->playlist == input_ && read->cacheKey == cacheKey_ && sourceId_ == read->sourceId && read->want == want &&
        !keptProfiles_)
        result = std::move(read->result);
    // An organization left unused is freed on a worker, as any.
    releaseOffThread(std::move(read));
    return result;
}

void ChannelOrganizer::readProfilesAhead(const QString& cacheKey)
{
    if (!enabled()) return;
    // A later call replaces the key and future together, so the earlier read is no longer taken.
    // The task captures the cache itself and may outlive the organizer.
    aheadKey_ = cacheKey;
    ahead_ = QtConcurrent::run([cache = profiles_, cacheKey] {
        return std::make_shared<OrganizerProfileCache::ReadAhead>(cache->readAhead(cacheKey));
    });
}

QCoro::Task<bool> ChannelOrganizer::profilesStored(QString cacheKey)
{
    // Nothing here is used once the task waits: the organizer may go meanwhile.
    const auto* files = dynamic_cast<const FileOrganizerProfileCache*>(profiles_.get());
    // The path stays empty for a cache not kept in files, which later answers false instead of
    // looking on disk.
    const QString path = files ? files->pathFor(cacheKey) : QString();
    // A finished result can only have come from stored profiles, which answers the question
    // without waiting.
    if (readOrganization_ && readOrganization_->cacheKey == cacheKey &&
        readOrganization_->finished.load(std::memory_order_acquire) && readOrganization_->result)
        co_return true;
    try {
        if (aheadKey_ == cacheKey && ahead_.isValid()) {
            // A copy of the future: an organization may take and clear `ahead_` while this waits.
            // If the read reports neither stored nor missing, the file check below decides.
            QFuture<std::shared_ptr<OrganizerProfileCache::ReadAhead>> reading = ahead_;
            const std::shared_ptr<OrganizerProfileCache::ReadAhead> found = co_await reading;
            if (found && found->stored) co_return true;
            if (found && found->missing) co_return false;
        }
        // Only files are looked for: another store (a test's) is never waited for.
        if (path.isEmpty()) co_return false;
        QCoro::Task<bool> looking = runOffThread([path] { return QFileInfo::exists(path); });
        co_return co_await std::move(looking);
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<void> ChannelOrganizer::forgetSource(QString sourceId)
{
    // Removed from the cache before the waits, so `editsFor` cannot go on answering the old edits
    // from memory.
    editsCache_.remove(sourceId);
    // Both outlive this call even if the organizer goes first.
    std::shared_ptr<KeyValueStore> store = store_;
    std::shared_ptr<OrganizerProfileCache> profiles = profiles_;
    QPointer<ChannelOrganizer> self(this);
    auto removeEdits = store->remove(QString::fromLatin1(editsKeyPrefix) + sourceId);
    co_await std::move(removeEdits);
    auto removeFiles = profiles->remove(sourceId);
    co_await std::move(removeFiles);
    // Checked after both waits, because another source may have become the input meanwhile and
    // must not be reset.
    if (self && self->sourceId_ == sourceId) {
        self->resetInput();
        emit self->changed();
    }
}

QString ChannelOrganizer::deviceCountry() const
{
    // An empty country source counts as no code, which ends as "US".
    return countryOfPlatformCode(countrySource_ ? countrySource_() : std::nullopt);
}

QString ChannelOrganizer::countryOfPlatformCode(const std::optional<QString>& code)
{
    if (!code) return countryOfLocale(std::nullopt);
    static const std::pair<QLatin1StringView, QLatin1StringView> replaced[] = {
        {QLatin1StringView("BU"), QLatin1StringView("MM")}, {QLatin1StringView("DD"), QLatin1StringView("DE")},
        {QLatin1StringView("FX"), QLatin1StringView("FR")}, {QLatin1StringView("TP"), QLatin1StringView("TL")},
        {QLatin1StringView("YD"), QLatin1StringView("YE")}, {QLatin1StringView("ZR"), QLatin1StringView("CD")},
    };
    // Trimmed and upper-cased before the comparison, so " zr " matches "ZR" and gives "CD". A code
    // not in the table, such as "es", goes on to `countryOfLocale` and gives "ES".
    const QString upper = asciiUpperCased(code->trimmed());
    for (const auto& [old, current] : replaced)
        if (upper == old) return QString(current);
    return countryOfLocale(code);
}

QString ChannelOrganizer::countryOfLocale(const std::optional<QString>& code)
{
    if (!code) return QStringLiteral("US");
    const QString trimmed = code->trimmed();
    // A code of blanks only, such as "  ", is treated like an absent one.
    if (trimmed.isEmpty()) return QStringLiteral("US");
    return asciiUpperCased(trimmed);
}
