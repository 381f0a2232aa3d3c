/*
 * Runs the phone pairing behind the TV dialog as a set of phases that QML reads again on each
 * changed(). start() closes the previous session, opens another through pairings_ and connects its
 * signals to the handlers below, which set the phase and the message. session_ marks the current
 * pairing, while generation_ tells whether a delayed close still belongs to the latest change set.
 * start() suspends twice, and the dialog may be disposed, destroyed or given another code
 * meanwhile, so it checks its state after each wait.
 */
#include "app/screens/tv_lists/tv_lists_dialog_state.h"

#include "app/app/app_controller.h"
#include "app/app/throttled_progress.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/tv_lists/tv_lists_service.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/start_detached.h"

#include <QStringList>

#include <algorithm>

namespace {

void tvListsScreenLine(const char* event)
{
    consoleLine(QStringLiteral("tv-lists: pantalla ") + QLatin1String(event));
}

// Closes a pairing nobody waits for; the target stays while the session may still apply a
// change set through it.
QCoro::Task<void> closeForgottenTvListsSession(std::shared_ptr<TvListsTvSession> session,
                                               std::shared_ptr<AppTvListsTarget> target)
{
    auto closing = session->close();
    co_await std::move(closing);
    // The session is released before the target because it was opened with a reference to
    // *target_.
    session.reset();
    target.reset();
}

QString tvListsNoteText(const AppLocalizations& l10n, const TvListsChangeNote& note)
{
    switch (note.kind) {
    case TvListsChangeKind::added: return l10n.tvListsAdded(note.name);
    case TvListsChangeKind::updated: return l10n.tvListsUpdated(note.name);
    case TvListsChangeKind::deleted: return l10n.tvListsDeleted(note.name);
    }
    return {};
}

} // namespace

TvListsDialogState::TvListsDialogState(QObject* parent) : QObject(parent) {}

TvListsDialogState::~TvListsDialogState()
{
    dispose();
}

// New pairings do not touch a session already open; the next start() uses them.
void TvListsDialogState::setPairings(TvListsPairings* pairings)
{
    if (pairings_ == pairings) return;
    pairings_ = pairings;
    emit pairingsChanged();
}

void TvListsDialogState::setController(AppController* controller)
{
    if (controller_ == controller) return;
    controller_ = controller;
    // Before begin() nothing is followed yet, and begin() makes the connection itself.
    if (begun_) followProgress();
    emit controllerChanged();
}

QString TvListsDialogState::phaseName() const
{
    switch (phase_) {
    case Phase::opening: return QStringLiteral("opening");
    case Phase::waiting: return QStringLiteral("waiting");
    case Phase::connected: return QStringLiteral("connected");
    case Phase::applying: return QStringLiteral("applying");
    case Phase::added: return QStringLiteral("added");
    case Phase::failed: return QStringLiteral("failed");
    case Phase::expired: return QStringLiteral("expired");
    case Phase::unavailable: return QStringLiteral("unavailable");
    case Phase::unreceived: return QStringLiteral("unreceived");
    }
    return {};
}

ThrottledProgress* TvListsDialogState::progress() const
{
    // controller_ is a QPointer, so this is also null once the controller has been destroyed.
    return controller_ ? controller_->loadProgress() : nullptr;
}

void TvListsDialogState::begin()
{
    // A second call does nothing; only newCode() asks for another pairing after the first.
    if (begun_ || disposed_) return;
    begun_ = true;
    // Read once here, so codes requested later keep the language the dialog was shown in.
    languageCode_ = currentL10n().localeName();
    followProgress();
    startDetached(start(), QStringLiteral("tv-lists: no se pudo empezar"));
}

void TvListsDialogState::newCode()
{
    if (disposed_) return;
    startDetached(start(), QStringLiteral("tv-lists: no se pudo empezar"));
}

void TvListsDialogState::followProgress()
{
    // Dropping the old connection first keeps one connection at most; on the first call it is
    // empty and disconnecting it has no effect.
    QObject::disconnect(progressConnection_);
    if (!controller_ || disposed_) return;
    ThrottledProgress* progress = controller_->loadProgress();
    // The raw pointer is valid whenever the lambda runs, because Qt drops the connection when the
    // sender is destroyed.
    progressConnection_ = connect(progress, &ThrottledProgress::changed, this, [this, progress] {
        const bool slow =
            progress->value() && progress->value()->stage == PlaylistLoadStage::slow;
        // Progress may change many times within one stage, so changed() goes out only when slow
        // flips: two slow reports in a row emit it once.
        if (slow == slow_ || disposed_) return;
        slow_ = slow;
        emit changed();
    });
}

QCoro::Task<void> TvListsDialogState::start()
{
    stop();
    pairingUrl_.clear();
    message_.clear();
    setPhase(Phase::opening);
    if (!pairings_ || !controller_) {
        becomeDead(Phase::unavailable);
        co_return;
    }
    // A destroyed dialog leaves this coroutine suspended, so self has to be tested before any
    // member is read, disposed_ included.
    const QPointer<TvListsDialogState> self(this);
    auto detecting = detectAccountPlatform();
    const QString platform = co_await std::move(detecting);
    if (!self || disposed_) co_return;

    // Made for the first pairing and kept for later ones; closing sessions hold shares of it too.
    if (!target_) target_ = std::make_shared<AppTvListsTarget>(*controller_);
    const std::shared_ptr<TvListsTvSession> session =
        pairings_ && controller_ ? pairings_->open(languageCode_, platform, *target_, times_) : nullptr;
    if (!session) {
        becomeDead(Phase::unavailable);
        co_return;
    }
    // Stored before session->start() is awaited, so that newCode() or dispose() can close a
    // pairing that is still opening.
    session_ = session;
    // Connected before the session starts, so a signal emitted while it is starting is not missed.
    connect(session.get(), &TvListsTvSession::phoneConnected, this, &TvListsDialogState::onPhoneConnected);
    connect(session.get(), &TvListsTvSession::applying, this, &TvListsDialogState::onApplying);
    connect(session.get(), &TvListsTvSession::applied, this, &TvListsDialogState::onApplied);
    connect(session.get(), &TvListsTvSession::ended, this, &TvListsDialogState::onEnded);
    connect(session.get(), &TvListsTvSession::unreceivable, this, &TvListsDialogState::onUnreceivable);
    // A rejection is only logged; the phase stays as it is.
    connect(session.get(), &TvListsTvSession::rejected, this, [] { tvListsScreenLine("TvListsRejected"); });

    bool opened = true;
    try {
        auto starting = session->start();
        co_await std::move(starting);
    } catch (const std::exception& failure) {
        // Only recorded here, because becomeDead() touches members and must wait for the check
        // that this object exists and the session is still current.
        opened = false;
        consoleLine(QStringLiteral("tv-lists: no se pudo abrir el emparejamiento (") +
                    errorTypeName(failure) + QLatin1Char(')'));
    }
    // Gone, or replaced by a newer pairing meanwhile: nothing more to show.
    if (!self || disposed_ || session_ != session) co_return;
    if (!opened) {
        becomeDead(Phase::unavailable);
        co_return;
    }
    // The link is set before the phase, since setPhase() emits the changed() that makes QML read
    // both.
    pairingUrl_ = session->qrUrl();
    setPhase(Phase::waiting);
}

void TvListsDialogState::stop()
{
    // Clearing session_ first is what tells a start() suspended on this session that it has been
    // replaced.
    const std::shared_ptr<TvListsTvSession> session = std::exchange(session_, nullptr);
    if (!session) return;
    // Late signals of the old session would otherwise move the phase of the pairing that follows
    // it.
    session->disconnect(this);
    startDetached(closeForgottenTvListsSession(session, target_), QStringLiteral("tv-lists: cierre"));
}

void TvListsDialogState::dispose()
{
    if (disposed_) return;
    // Set before stop() so the handlers and a resumed start() return early; the destructor's later
    // call then does nothing.
    disposed_ = true;
    QObject::disconnect(progressConnection_);
    stop();
}

bool TvListsDialogState::allowBack()
{
    // Both conditions count: applying with slow set cancels the load and keeps the dialog, while
    // applying at normal speed or waiting with slow set lets it close.
    if (phase_ == Phase::applying && slow_) {
        cancelLoad();
        return false;
    }
    return true;
}

void TvListsDialogState::cancelLoad()
{
    if (controller_) controller_->cancelListLoad();
}

void TvListsDialogState::setPhase(Phase phase)
{
    phase_ = phase;
    emit changed();
}

void TvListsDialogState::becomeDead(Phase phase)
{
    // changed() goes out before the focus request, so QML already sees the dead phase when asked
    // to focus the button.
    setPhase(phase);
    emit newCodeFocusRequested();
}

void TvListsDialogState::onPhoneConnected()
{
    tvListsScreenLine("TvListsPhoneConnected");
    if (disposed_) return;
    setPhase(Phase::connected);
}

void TvListsDialogState::onApplying(const TvListsChanges& changes)
{
    tvListsScreenLine("TvListsApplying");
    if (disposed_) return;
    // Raised even for renames and deletions, so a close still pending from an earlier change set
    // is dropped. If onApplied() set its timer at generation 2, this makes it 3 and the timer
    // finds a mismatch.
    ++generation_;
    // A change set without operations also counts as names only, since all_of is true on an empty
    // range.
    const bool namesOnly = std::all_of(changes.ops.begin(), changes.ops.end(), [](const TvListsOp& op) {
        return op.op == QLatin1String("rename") || op.op == QLatin1String("delete");
    });
    if (namesOnly) return;
    message_.clear();
    setPhase(Phase::applying);
}

void TvListsDialogState::onApplied()
{
    tvListsScreenLine("TvListsApplied");
    if (disposed_ || !target_) return;
    const QList<TvListsChangeNote> notes = target_->takeNotes();
    const bool added = std::any_of(notes.begin(), notes.end(), [](const TvListsChangeNote& note) {
        return note.kind == TvListsChangeKind::added;
    });
    const int generation = ++generation_;
    const AppLocalizations& l10n = currentL10n();
    // No notes means nothing was changed: the dialog shows the target's last error, or the general
    // text when there is none, and stays open because no timer is started.
    if (notes.isEmpty()) {
        message_ = target_->takeLastError().value_or(l10n.tvListsUnavailable());
        setPhase(Phase::failed);
        return;
    }
    QStringList lines;
    for (const TvListsChangeNote& note : notes)
        lines.append(tvListsNoteText(l10n, note));
    message_ = lines.join(QLatin1Char('\n'));
    // One addition is enough for the added phase: an added and a deleted list give two lines and
    // added, two renames give connected.
    setPhase(added ? Phase::added : Phase::connected);
    QTimer::singleShot(closeDelay_, this, [this, generation] {
        if (disposed_ || generation_ != generation) return;
        // The phase is tested as well because becomeDead() leaves generation_ alone; a pairing
        // that expired during the delay keeps the dialog open.
        if (phase_ == Phase::added || phase_ == Phase::connected) emit closeRequested();
    });
}

void TvListsDialogState::onEnded()
{
    tvListsScreenLine("TvListsEnded");
    if (disposed_) return;
    becomeDead(Phase::expired);
}

void TvListsDialogState::onUnreceivable()
{
    tvListsScreenLine("TvListsUnreceivable");
    if (disposed_) return;
    becomeDead(Phase::unreceived);
}
