/*
 * Carries a picked channel to playback and keeps the home's state in step on the way. Direct
 * picks, zapping, picture-in-picture steps and the fullscreen route's select callback meet in
 * `selectChecked`, which may ask for the PIN, sets the selection, starts the player and opens the
 * fullscreen route when there is no preview. The selection, tried sources and fullscreen flag live
 * in the home controller, not here. The longer jobs are static coroutines over a QPointer, which
 * they test again after a wait, because the routine and its home may have gone meanwhile.
 */
#include "app/screens/home/selection_routine.h"

#include <exception>

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/library/library_controller.h"
#include "app/parental/parental_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/player/player_controller.h"
#include "app/player/pop_out_launcher.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/scroll_memory.h"
#include "app/tv/television_scope.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

using namespace std::chrono_literals;

namespace {

// Steps from a position with wrap-around, never below zero.
int selectionWrapped(int index, int step, int length)
{
    // The remainder of a negative number is negative in C++, so the length is added before the
    // second one: index 0, step -1, length 5 gives -1, then 4. Going forward from 4 gives 0. The
    // length must not be zero; callers check their list first.
    return ((index + step) % length + length) % length;
}

} // namespace

// Without a coordinator the shared instance is used. An empty route is allowed: opening fullscreen
// then does nothing.
SelectionRoutine::SelectionRoutine(HomeController& home, PipCoordinator* pip, PlayerFullscreenRoute route,
                                   QObject* parent)
    : QObject(parent), home_(home), pip_(pip ? pip : PipCoordinator::instance()), route_(std::move(route))
{
    // `hasPreview` and `canOpenInWindow` are computed from the home's state on each read, so a
    // change there has to reach QML as this signal.
    connect(&home_, &HomeController::changed, this, &SelectionRoutine::previewChanged);
}

SelectionRoutine::~SelectionRoutine() = default;

bool SelectionRoutine::mounted() const
{
    return !home_.disposed();
}

bool SelectionRoutine::restricted(const Channel& entry) const
{
    const ParentalController& parental = home_.parental();
    if (parental.restrictsChannel(entry)) return true;
    // Only the direct check above can restrict a channel while the lock is open; the organized
    // entry counts only when locked.
    if (!parental.locked()) return false;
    const LiveOrganizationPtr organized = home_.controller().organizer().organization();
    if (!organized) return false;
    const LiveEntryPtr organizedEntry = organized->entryOf(entry);
    // A channel that passes the direct check is still held back when the organized entry it
    // belongs to is marked adult.
    return organizedEntry && organizedEntry->adult;
}

// --- selecting ---

void SelectionRoutine::select(const ChannelPtr& item)
{
    selectChecked(item, false);
}

void SelectionRoutine::selectChecked(const ChannelPtr& item, bool pinAccepted)
{
    if (!item || !mounted()) return;
    // 1. It plays in a window of its own.
    if (home_.isDetached(item.get())) return;
    // 2. A player kept in the floating window goes, whatever the PIN answers.
    if (pip_ && pip_->parked()) pip_->dismissParked();
    // 3. The PIN first. Once it was given, the second pass goes on even if the lock has not
    // opened, so an answer that does not unlock cannot ask again and again.
    if (!pinAccepted && restricted(*item)) {
        // This pass ends here with nothing selected or played; the coroutine comes back with
        // `pinAccepted` set if the PIN is granted.
        startDetached(selectAfterPin(item), QStringLiteral("No se pudo pedir el PIN"));
        return;
    }
    PlayerController& player = home_.player();
    // 4. Already playing: no restart.
    if (player.isActiveOn(*item)) {
        if (hasPreview()) {
            // Outside television mode, picking the channel that already plays in the preview
            // changes nothing.
            if (TelevisionScope::of()) emit previewFullscreenToggleRequested();
        } else {
            startDetached(openLiteFullscreen(item), QStringLiteral("No se pudo abrir la pantalla completa"));
        }
        return;
    }
    // 5. Play it.
    home_.recordProgress(true);
    // Has to run before `setSelected`, since it compares the outgoing selection with the new item.
    trackSourceTries(home_.selected(), item);
    home_.setSelected(item);
    home_.markDirty();
    // Not awaited: the history, the habit record and the fullscreen route below do not wait for
    // playback to begin.
    startDetached(player.play(item, resumePoint(*item)), QStringLiteral("No se pudo reproducir"));
    if (const std::optional<QString> source = home_.sourceId()) {
        const QString key = home_.keyOf(*item);
        startDetached(home_.library().recordWatched(*source, key),
                      QStringLiteral("No se pudo guardar el historial"));
        if (item->kind() == ContentKind::live) {
            startDetached(home_.controller().habits().record(*source, key),
                          QStringLiteral("No se pudo guardar el hábito"));
        }
    }
    // When the pick came from inside the open fullscreen route, this call ends at once on the
    // `fullscreenOpen` check, so the route stays single.
    if (!hasPreview()) {
        startDetached(openLiteFullscreen(item), QStringLiteral("No se pudo abrir la pantalla completa"));
    }
}

QCoro::Task<void> SelectionRoutine::selectAfterPin(ChannelPtr item)
{
    return selectAfterPinTask(QPointer<SelectionRoutine>(this), std::move(item));
}

QCoro::Task<void> SelectionRoutine::selectAfterPinTask(QPointer<SelectionRoutine> self, ChannelPtr item)
{
    if (!self) co_return;
    HomeController& home = self->home_;
    auto asking = home.dialogs().askForPin(home.parental(), home.l10n().parentalPinForThisContent());
    const bool granted = co_await std::move(asking);
    // `self` is tested before `mounted()`, which reads the home through it. A refused PIN leaves
    // the earlier selection as it was.
    if (!granted || !self || !self->mounted()) co_return;
    // The whole check runs again rather than going straight to play, as the item may have been
    // detached or a player parked while the PIN was asked.
    self->selectChecked(item, true);
}

bool SelectionRoutine::hasPreview() const
{
    return !home_.lite() && !home_.gallery();
}

std::chrono::milliseconds SelectionRoutine::resumePoint(const Channel& item) const
{
    return home_.resumePoint(item);
}

// Collects the copies of one organized channel already left behind. Going from copy A to B to C
// leaves {A}, then {A, B}; a channel of another entry, or the same copy again, empties the set, as
// does a missing organization.
void SelectionRoutine::trackSourceTries(const ChannelPtr& previous, const ChannelPtr& next)
{
    QSet<QString>& tried = home_.triedSources();
    if (previous && next) {
        if (const LiveOrganizationPtr organized = home_.controller().organizer().organization()) {
            const LiveEntryPtr before = organized->entryOf(*previous);
            const QString previousKey = contentKey(*previous);
            if (before && before == organized->entryOf(*next) && previousKey != contentKey(*next)) {
                tried.insert(previousKey);
                return;
            }
        }
    }
    tried.clear();
}

ChannelPtr SelectionRoutine::alternativeFor(const ChannelPtr& item) const
{
    if (!item || item->kind() != ContentKind::live) return nullptr;
    // The item is passed apart from the tried set, because its own key enters that set only when
    // another copy is selected after it.
    const ChannelPtr copy = home_.controller().organizer().alternativeFor(*item, home_.triedSources());
    if (!copy || restricted(*item) || home_.isDetached(copy.get())) return nullptr;
    return copy;
}

// --- stepping ---

int SelectionRoutine::indexInZap(const QList<ChannelPtr>& list, const Channel& item) const
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i)->url() == item.url()) return int(i);
    // Second pass: the item may be a copy that the list does not hold itself, so its organized
    // channel's primary stands in for it.
    const LiveOrganizationPtr organized = home_.controller().organizer().organization();
    const LiveEntryPtr organizedEntry = organized ? organized->entryOf(item) : nullptr;
    if (!organizedEntry) return -1;
    const QString primary = organizedEntry->primary()->url();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i)->url() == primary) return int(i);
    return -1;
}

void SelectionRoutine::zap(int step)
{
    const ChannelPtr& selected = home_.selected();
    const auto& list = home_.zapList();
    if (!selected || selected->kind() != ContentKind::live || !list || list->size() < 2) return;
    // Gives -1 when neither the item nor its primary is listed; there is then no place to step
    // from.
    const int at = indexInZap(*list, *selected);
    if (at < 0) return;
    // Nothing is skipped: the selection decides about locked and detached targets.
    select(list->at(selectionWrapped(at, step, int(list->size()))));
}

ChannelPtr SelectionRoutine::nextLive(const ChannelPtr& item) const
{
    const auto& list = home_.zapList();
    if (!item || item->kind() != ContentKind::live || !list || list->isEmpty()) return nullptr;
    const int at = indexInZap(*list, *item);
    if (at < 0) return nullptr;
    const int length = int(list->size());
    // Steps 1 to length - 1 visit each other entry once, wrapping past the end, and never come
    // back to the item. With length 3 from index 2 the order is 0, 1. A list of one yields
    // nothing.
    for (int step = 1; step < length; ++step) {
        const ChannelPtr& candidate = list->at(selectionWrapped(at, step, length));
        if (candidate->kind() == ContentKind::live && !restricted(*candidate) &&
            !home_.isDetached(candidate.get()))
            return candidate;
    }
    return nullptr;
}

bool SelectionRoutine::canPipStep() const
{
    const ChannelPtr& selected = home_.selected();
    const auto& list = home_.zapList();
    return selected && selected->kind() == ContentKind::live && list && list->size() > 1;
}

void SelectionRoutine::pipStep(int step)
{
    if (!canPipStep()) return;
    // A copy of the list, so `candidate` stays valid while `select` runs, even if the home
    // replaces its own list.
    const QList<ChannelPtr> list = *home_.zapList();
    const QString url = home_.selected()->url();
    int at = -1;
    for (qsizetype i = 0; i < list.size() && at < 0; ++i)
        if (list.at(i)->url() == url) at = int(i);
    if (at < 0) return;
    const int length = int(list.size());
    // Unlike the next-channel search, entries that are not live are not skipped.
    for (int tries = 1; tries < length; ++tries) {
        // Moves on from the last place tried, keeping the direction: from 0 with step -1 and
        // length 3 it tries 2, then 1, and gives up.
        at = selectionWrapped(at, step, length);
        const ChannelPtr& candidate = list.at(at);
        if (!restricted(*candidate) && !home_.isDetached(candidate.get())) {
            select(candidate);
            return;
        }
    }
}

bool SelectionRoutine::pipBlocked() const
{
    // What the player holds comes before the selection; with neither, nothing is blocked.
    ChannelPtr item = home_.player().current();
    if (!item) item = home_.selected();
    return item && restricted(*item);
}

// --- the fullscreen route ---

PlayerFullscreenRequest SelectionRoutine::fullscreenRequest(const ChannelPtr& item)
{
    // The callbacks are moved into the route and may be called after this object is gone. They
    // then do nothing, or answer null, false or none.
    QPointer<SelectionRoutine> self(this);
    PlayerFullscreenRequest request;
    request.item = item;
    request.player = &home_.player();
    request.select = [self](const ChannelPtr& entry) {
        if (self) self->select(entry);
    };
    if (TelevisionScope::of())
        request.zap = [self](int step) {
            if (self) self->zap(step);
        };
    request.nextLive = [self](const ChannelPtr& entry) { return self ? self->nextLive(entry) : nullptr; };
    request.alternativeFor = [self](const ChannelPtr& entry) {
        return self ? self->alternativeFor(entry) : nullptr;
    };
    request.pipStep = [self](int step) {
        if (self) self->pipStep(step);
    };
    request.canPipStep = [self] { return self && self->canPipStep(); };
    request.pipBlocked = [self] { return self && self->pipBlocked(); };
    // The index of now: a rebuild under the route may replace the home's.
    request.index = home_.index();
    // Both lambdas share ownership of the index, so their answers keep using the one in
    // `request.index`.
    request.upNextFor = [self, index = request.index](const ChannelPtr& entry) -> std::optional<UpNext> {
        return self ? self->home_.homeLibrary().upNextFor(entry, index) : std::nullopt;
    };
    request.favoriteFor = [self,
                           index = request.index](const ChannelPtr& entry) -> std::optional<FavoriteToggle> {
        return self ? self->home_.homeLibrary().favoriteToggle(entry, index.get()) : std::nullopt;
    };
    request.library = &home_.library();
    request.enhanced = home_.gallery();
    return request;
}

QCoro::Task<void> SelectionRoutine::openLiteFullscreen(ChannelPtr item)
{
    return openLiteFullscreenTask(QPointer<SelectionRoutine>(this), std::move(item));
}

QCoro::Task<void> SelectionRoutine::openLiteFullscreenTask(QPointer<SelectionRoutine> self, ChannelPtr item)
{
    // At most one route; none at all while the program has no fullscreen route to open.
    if (!self || !item || !self->route_ || self->home_.fullscreenOpen()) co_return;
    HomeController& home = self->home_;
    // Set before the first wait, so a second call made while the route opens returns early.
    home.setFullscreenOpen(true);
    home.scrollMemory().freeze();
    const PlayerFullscreenRoute route = self->route_;
    PlayerFullscreenRequest request = self->fullscreenRequest(item);

    bool parked = false;
    // The exception is held, not thrown on at once, so the flag and the scroll positions are put
    // back first.
    std::exception_ptr failure;
    try {
        auto opening = route(std::move(request));
        parked = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the routine gone the `home` reference may dangle too, so it is not touched.
    if (!self) {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    // Also reached after a failure; a flag left set would keep the route from opening again.
    home.setFullscreenOpen(false);
    home.scrollMemory().restore();
    // Leaves before the stop below, so a failed route neither stops the player nor clears the
    // selection.
    if (failure) std::rethrow_exception(failure);
    // Parked in a floating window: it plays on there and the selection stays.
    if (!self->mounted() || parked) co_return;
    home.recordProgress(true);
    auto stopping = home.player().stop();
    co_await std::move(stopping);
    // Stopping was another wait, so both checks are needed again before the selection is cleared.
    if (!self || !self->mounted()) co_return;
    home.setSelected(nullptr);
    home.markDirty();
}

QCoro::Task<void> SelectionRoutine::reopenFromPip()
{
    QPointer<SelectionRoutine> self(this);
    ChannelPtr item = home_.player().current();
    if (!item) item = home_.selected();
    // Members are read only before the wait; the static task then guards itself through `self`.
    if (!mounted() || !item) co_return;
    auto opening = openLiteFullscreenTask(self, item);
    co_await std::move(opening);
}

void SelectionRoutine::pipWindowClosed()
{
    if (!mounted()) return;
    // Settles the home's state only; the player gets no stop from here.
    home_.recordProgress(true);
    home_.setSelected(nullptr);
    home_.markDirty();
}

// --- the pop-out window ---

bool SelectionRoutine::canOpenInWindow() const
{
    const ChannelPtr& selected = home_.selected();
    return selected && !home_.isDetached(selected.get()) && home_.popOut();
}

QCoro::Task<void> SelectionRoutine::openInWindow()
{
    return openInWindowTask(QPointer<SelectionRoutine>(this));
}

void SelectionRoutine::requestOpenInWindow()
{
    startDetached(openInWindow(), QStringLiteral("No se pudo abrir en una ventana"));
}

QCoro::Task<void> SelectionRoutine::openInWindowTask(QPointer<SelectionRoutine> self)
{
    if (!self) co_return;
    HomeController& home = self->home_;
    // Held by value, so the channel outlives a change of selection during the waits.
    const ChannelPtr item = home.selected();
    PopOutLauncher* launcher = home.popOut();
    if (!item || !launcher) co_return;
    const QString failureText = home.l10n().homeOpenWindowFailed();

    // Live streams, an ended stream and the first seconds start the window from the beginning.
    PlayerController& player = home.player();
    std::chrono::milliseconds start = player.playback().position;
    if (item->kind() == ContentKind::live || player.isLive() || player.ended() || start <= 3s) start = 0ms;

    bool opened = true;
    try {
        // The launcher takes microseconds: a film at 95 s passes 95,000,000, one at exactly 3 s
        // passes 0.
        auto opening = launcher->open(item, std::chrono::duration_cast<std::chrono::microseconds>(start));
        co_await std::move(opening);
    } catch (...) {
        opened = false;
    }
    // Checked before the failure is reported, since the signal is emitted through `self`.
    if (!self) co_return;
    if (!opened) {
        // The preview plays on.
        emit self->messageShown(failureText);
        co_return;
    }
    if (!self->mounted()) co_return;
    // The selection stays: it now shows as detached until its window closes.
    home.recordProgress(true);
    // Comes only after the window has opened, so a failed launch never interrupts playback.
    auto stopping = home.player().stop();
    co_await std::move(stopping);
}

// --- organizing ---

void SelectionRoutine::organizeEntry(const QVariant& entry, bool withFavorite)
{
    // The type must match exactly; a null ChannelPtr gets through here and is turned away by
    // `organizeChannel`.
    if (entry.metaType() == QMetaType::fromType<ChannelPtr>()) organizeChannel(entry.value<ChannelPtr>(), withFavorite);
}

void SelectionRoutine::organizeChannel(const ChannelPtr& channel, bool withFavorite)
{
    if (!channel || !mounted()) return;
    std::optional<OrganizeFavoriteOption> favorite;
    if (withFavorite) {
        const std::optional<QString> source = home_.sourceId();
        const QString key = home_.keyOf(*channel);
        OrganizeFavoriteOption option;
        // Without a current source the star starts as not favourite.
        option.favorite = source && home_.library().isFavorite(*source, key);
        QPointer<HomeController> home(&home_);
        // May run long after this method returns, so it holds the home weakly and the key by
        // value.
        option.toggle = [home, key] {
            if (!home || home->disposed()) return;
            // The source is read afresh on each toggle, not taken from when the dialog was
            // requested.
            const std::optional<QString> current = home->sourceId();
            if (!current) return;
            startDetached(home->library().toggleFavorite(*current, key),
                          QStringLiteral("No se pudo cambiar el favorito"));
        };
        favorite = std::move(option);
    }
    startDetached(home_.dialogs().showOrganizeChannelDialog(channel, std::move(favorite)),
                  QStringLiteral("No se pudo mostrar el organizador"));
}
