/*
 * Holds one request, a bundle of optional callbacks, and forwards player calls to those that are
 * set. The bundle comes from the constructor, from a home through refresh() or from another host
 * through follow(); the last two hand it to take() and then emit callbacksChanged, so hosts
 * chained behind this one copy the new bundle in turn. Up-next and the favourite star are derived
 * from the bundle and the current entry.
 */
#include "app/screens/home/player_view_host.h"

#include "app/library/library_controller.h"
#include "app/player/channel_ref.h"
#include "app/screens/home/home_controller.h"
#include "app/widgets/player/up_next_ui.h"

namespace {

ChannelPtr playerViewHostEntryOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ChannelRef>()) return value.value<ChannelRef>().entry();
    return upNextEntryOf(value);
}

QVariant playerViewHostRefOf(const std::function<ChannelPtr(const ChannelPtr&)>& lookUp,
                             const QVariant& entry)
{
    const ChannelPtr found = playerViewHostEntryOf(entry);
    // Calling an empty std::function throws, so an unset look-up gives an invalid QVariant, as
    // does one that finds nothing.
    if (!found || !lookUp) return {};
    const ChannelPtr result = lookUp(found);
    return result ? QVariant::fromValue(ChannelRef(result)) : QVariant();
}

} // namespace

PlayerViewHost::PlayerViewHost(QObject* parent) : PipSteps(parent) {}

PlayerViewHost::PlayerViewHost(PlayerFullscreenRequest request, QObject* parent)
    : PipSteps(parent), request_(std::move(request))
{
    // request_ was set without take(), so the library has to be connected here.
    listenToLibrary();
}

PlayerViewHost::~PlayerViewHost() = default;

void PlayerViewHost::setSource(PlayerViewHost* source)
{
    if (source_ == source) return;
    disconnect(sourceConnection_);
    source_ = source;
    if (source_) sourceConnection_ = connect(source_, &PlayerViewHost::callbacksChanged, this, &PlayerViewHost::follow);
    follow();
    emit sourceChanged();
}

void PlayerViewHost::follow()
{
    take(source_ ? source_->request_ : PlayerFullscreenRequest{});
    // An up-next not asked yet may now have an answer.
    if (!upNextAsked_) emit upNextChanged();
    emit callbacksChanged();
}

void PlayerViewHost::take(PlayerFullscreenRequest request)
{
    // Read before the move, since all three look into request_; homeChanged goes out from here
    // only when one of them differs.
    const bool hadPlay = canPlay();
    const bool hadZap = hasZap();
    QObject* hadLibrary = library();
    request_ = std::move(request);
    if (hadPlay != canPlay() || hadZap != hasZap() || hadLibrary != library()) emit homeChanged();
    listenToLibrary();
    refreshFavorite();
}

void PlayerViewHost::listenToLibrary()
{
    disconnect(libraryConnection_);
    // An empty connection also tells toggleShownFavorite() that no library will announce the
    // change, so it refreshes the star itself.
    libraryConnection_ = {};
    // Any favourite may have changed.
    if (auto* library = qobject_cast<LibraryController*>(request_.library.data()))
        libraryConnection_ = connect(library, &LibraryController::changed, this, &PlayerViewHost::refreshFavorite);
}

void PlayerViewHost::setEntry(const QVariant& entry)
{
    if (entry_ == entry) return;
    entry_ = entry;
    // Kept before the channel is replaced: up-next belongs to a URL, so another reference to the
    // same URL does not announce it.
    const QString hadUrl = entryChannel_ ? entryChannel_->url() : QString();
    entryChannel_ = playerViewHostEntryOf(entry);
    if ((entryChannel_ ? entryChannel_->url() : QString()) != hadUrl) emit upNextChanged();
    refreshFavorite();
    emit entryChanged();
}

QVariant PlayerViewHost::upNext() const
{
    // Returns without setting upNextAsked_, so follow() can still announce up-next when a callback
    // arrives later.
    if (!entryChannel_ || !request_.upNextFor) return {};
    // Asked again only for another URL: a rebuilt index or a new frame is the same entry.
    if (!upNextAsked_ || entryChannel_->url() != upNextKey_) {
        // The flag is needed beside the key: an empty URL equals the initial key and would
        // otherwise not be asked for. A missing up-next is remembered too, as an invalid QVariant.
        upNextAsked_ = true;
        upNextKey_ = entryChannel_->url();
        const std::optional<UpNext> next = request_.upNextFor(entryChannel_);
        upNext_ = next ? QVariant(upNextToVariant(*next)) : QVariant();
    }
    return upNext_;
}

void PlayerViewHost::refreshFavorite()
{
    shownFavorite_ = entryChannel_ && request_.favoriteFor ? request_.favoriteFor(entryChannel_) : std::nullopt;
    emit favoriteChanged();
}

bool PlayerViewHost::favorite() const
{
    // Asks isFavorite at each read, so the toggle's current answer shows and not a stored one.
    return shownFavorite_ && shownFavorite_->isFavorite && shownFavorite_->isFavorite();
}

void PlayerViewHost::toggleShownFavorite()
{
    if (!shownFavorite_ || !shownFavorite_->toggle) return;
    shownFavorite_->toggle();
    // A library that announces the change has already refreshed the star.
    if (!libraryConnection_) refreshFavorite();
}

void PlayerViewHost::setHome(HomeController* home)
{
    if (home_ == home) return;
    disconnect(homeConnection_);
    home_ = home;
    if (home_) homeConnection_ = connect(home_, &HomeController::changed, this, &PlayerViewHost::refresh);
    request_ = {};
    refresh();
    emit homeChanged();
}

void PlayerViewHost::refresh()
{
    // A disposed home counts as none and its selection is not touched; the empty request then
    // switches the callbacks off.
    take(home_ && !home_->disposed() ? home_->selection().callbacks(nullptr) : PlayerFullscreenRequest{});
    emit callbacksChanged();
}

void PlayerViewHost::play(const QVariant& entry)
{
    if (const ChannelPtr found = playerViewHostEntryOf(entry); found && request_.select)
        request_.select(found);
}

void PlayerViewHost::zap(int step)
{
    if (request_.zap) request_.zap(step);
}

QVariant PlayerViewHost::nextLive(const QVariant& entry) const
{
    return playerViewHostRefOf(request_.nextLive, entry);
}

QVariant PlayerViewHost::alternative(const QVariant& entry) const
{
    return playerViewHostRefOf(request_.alternativeFor, entry);
}

void PlayerViewHost::pipStep(int step)
{
    if (request_.pipStep) request_.pipStep(step);
}

bool PlayerViewHost::canPipStep() const
{
    return request_.canPipStep && request_.canPipStep();
}

bool PlayerViewHost::pipBlocked() const
{
    return request_.pipBlocked && request_.pipBlocked();
}
