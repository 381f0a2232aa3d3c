/*
 * Runs the television's end of one pairing as a set of coroutines on the event loop. start() opens
 * the pairing, publishes the first sealed state and only then starts the timer that calls tick().
 * Each tick polls once and passes the change sets to handle() one after another, so revisions and
 * answers stay in order. After a wait, a coroutine looks at a shared alive flag before it touches
 * members, because the session may have been destroyed meanwhile. m_polling, m_ended and m_closed
 * let tick(), start() and close() overlap without polling twice or closing the pairing twice.
 */
#include "app/tv_lists/tv_lists_tv_session.h"

#include "core/tv_lists/apply_tv_lists_changes.h"
#include "core/tv_lists/tv_lists_crypto.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

namespace {

void tvListsLine(const QString& text)
{
    consoleLine(QStringLiteral("tv-lists: ") + text);
}

// The ops' names as the console shows them; a name the television does not know is shown as
// "?", so nothing the phone wrote reaches the console.
QString opNames(const TvListsChanges& changes)
{
    // Built once, on first use, and used only to decide which names may be printed.
    static const QStringList known = TvListsState::defaultCaps();
    QStringList names;
    for (const TvListsOp& op : changes.ops)
        names.append(known.contains(op.op) ? op.op : QStringLiteral("?"));
    return names.join(QLatin1Char(','));
}

QString outcomes(const QList<TvListsOpResult>& results)
{
    QStringList texts;
    // One word per operation in the order of the results: a good one followed by a failed one
    // prints as "ok," and then the error text.
    for (const TvListsOpResult& result : results)
        texts.append(result.ok ? QStringLiteral("ok") : result.error);
    return texts.join(QLatin1Char(','));
}

// A poll whose answer and failure nobody waits for: it only tells the relay the television is
// still there.
QCoro::Task<void> keepAlivePoll(TvListsTvApi api, QString tvToken)
{
    try {
        auto polling = api.poll(tvToken);
        co_await std::move(polling);
    } catch (...) {
    }
}

// Takes its arguments by value because callers may drop the task without awaiting it, and the
// coroutine frame then has to own all it uses. A failure is swallowed so that closing never
// throws.
QCoro::Task<void> closeQuietly(TvListsTvApi api, QString tvToken)
{
    try {
        auto closing = api.close(tvToken);
        co_await std::move(closing);
    } catch (...) {
    }
}

} // namespace

TvListsTvSession::TvListsTvSession(TvListsTvApi api, std::optional<QString> languageCode, QString platform,
                                   TvListsTarget& target, TvListsSessionTimes times, QObject* parent)
    : QObject(parent), m_api(std::move(api)), m_languageCode(std::move(languageCode)),
      m_platform(std::move(platform)), m_target(target), m_times(times), m_keys(TvListsKeys::generate())
{
    // A QCoro task starts at once and runs on after its Task object is dropped, so the tick
    // outlives this lambda. Timeouts that come while a poll is still running are turned away by
    // m_polling.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { auto ticking = tick(); });
    connect(&m_keepAliveTimer, &QTimer::timeout, this, [this] {
        if (!m_opened) return;
        auto polling = keepAlivePoll(m_api, m_opened->tvToken);
    });
}

// The coroutines hold their own copies of the shared pointer, so the flag can still be read after
// the session is gone.
TvListsTvSession::~TvListsTvSession()
{
    *m_alive = false;
}

template <typename Emit> void TvListsTvSession::deliver(Emit emitIt)
{
    // Checked when a signal is queued, not when it is delivered: what was queued before the stream
    // closed still arrives. With this object as context, Qt drops queued calls once it is
    // destroyed.
    if (m_streamClosed) return;
    QMetaObject::invokeMethod(this, emitIt, Qt::QueuedConnection);
}

QString TvListsTvSession::qrUrl() const
{
    return m_opened ? m_keys.qrUrl(m_opened->url) : QString();
}

std::chrono::milliseconds TvListsTvSession::pollPeriod() const
{
    // An interval of 3 gives 3000 ms with the default unit, and 30 ms when a test sets the unit to
    // 10 ms. Before the pairing is open the result is zero.
    return m_opened ? m_times.pollUnit * m_opened->interval.count() : std::chrono::milliseconds(0);
}

QCoro::Task<void> TvListsTvSession::start()
{
    // The flag and the api are copied into the coroutine frame, so they can be used after a wait
    // even if the session no longer exists.
    const std::shared_ptr<bool> alive = m_alive;
    TvListsTvApi api = m_api;
    auto opening = api.open(m_keys.id, m_platform, m_languageCode);
    TvListsOpened opened = co_await std::move(opening);
    if (!*alive) co_return;
    m_opened = opened;
    if (m_closed) {
        // Closed while the pairing was being opened: close it at the relay too.
        auto closing = closeQuietly(api, opened.tvToken);
        co_return;
    }
    auto building = stateBlob();
    const QString state = co_await std::move(building);
    if (!*alive) co_return;
    auto publishing = api.state(opened.tvToken, state);
    co_await std::move(publishing);
    // close() may have finished while the state was being published. Starting the timer then would
    // bring back the polling it had stopped.
    if (!*alive || m_ended) co_return;
    m_pollTimer.start(pollPeriod());
}

QCoro::Task<void> TvListsTvSession::tick()
{
    if (!m_opened || m_polling || m_ended) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    TvListsTvApi api = m_api;
    // Set before the first wait, so a second tick returns at the guard above, and close() can see
    // that a poll is running.
    m_polling = true;
    try {
        auto polling = api.poll(m_opened->tvToken);
        const TvListsPoll answer = co_await std::move(polling);
        if (!*alive) co_return;
        if (answer.phone && !m_phoneConnected) {
            m_phoneConnected = true;
            tvListsLine(QStringLiteral("teléfono conectado"));
            deliver([this] { emit phoneConnected(); });
        }
        for (const TvListsPending& pending : answer.pending) {
            auto handling = handle(pending);
            co_await std::move(handling);
            if (!*alive) co_return;
        }
    } catch (const TvListsHttpException& e) {
        // A 404 from the poll or from handle() means the relay no longer has the pairing, so the
        // session ends. Other HTTP statuses print nothing, and the timer simply polls again.
        if (*alive && e.status() == 404) end();
    } catch (const TvListsReplyTooLarge&) {
        // Every later poll would bring the same answer: polling on would only hide the failure.
        if (*alive && !m_ended) {
            tvListsLine(QStringLiteral("respuesta demasiado grande; se cierra el emparejamiento"));
            // Set before the relay is told, so a later close() neither waits for this tick nor
            // sends a second close request.
            m_ended = true;
            m_pollTimer.stop();
            auto closing = closeQuietly(api, m_opened->tvToken);
            deliver([this] { emit unreceivable(); });
        }
    } catch (const std::exception& e) {
        if (*alive)
            tvListsLine(QStringLiteral("consulta fallida (") + errorTypeName(e) +
                        QStringLiteral("); se reintenta"));
    }
    // The handled failures above end up here too; without the reset no later tick would poll.
    if (*alive) m_polling = false;
}

QCoro::Task<void> TvListsTvSession::handle(TvListsPending pending)
{
    const std::shared_ptr<bool> alive = m_alive;
    TvListsTvApi api = m_api;
    const QString token = m_opened->tvToken;
    tvListsLine(QStringLiteral("sobre recibido"));
    QElapsedTimer watch;
    watch.start();

    std::optional<TvListsChanges> changes;
    try {
        changes = TvListsChanges::fromJson(TvListsCrypto::open(m_keys, pending.blob));
    } catch (const std::exception&) {
        // Every failure alike: the envelope is unreadable, and the phone is told so.
    }
    if (!changes) {
        // The answer to an unreadable envelope carries the current revision and no new state,
        // since nothing was changed.
        deliver([this] { emit rejected(); });
        const QString blob = TvListsCrypto::seal(m_keys, TvListsEnvelopeType::result,
                                                 TvListsResult::unreadable(m_rev).toJson());
        auto posting = api.result(token, pending.n, blob, std::nullopt);
        co_await std::move(posting);
        co_return;
    }
    if (m_handled.contains(changes->cid)) {
        // Sent again (the phone did not see the first answer): answered, not applied twice.
        const QString blob = TvListsCrypto::seal(m_keys, TvListsEnvelopeType::result,
                                                 TvListsResult{changes->cid, m_rev, {}}.toJson());
        auto posting = api.result(token, pending.n, blob, std::nullopt);
        co_await std::move(posting);
        co_return;
    }

    tvListsLine(QStringLiteral("sobre abierto en %1 ms: %2").arg(watch.elapsed()).arg(opNames(*changes)));
    m_handled.insert(changes->cid);
    deliver([this, announced = *changes] { emit applying(announced); });

    // While changes are applied, tick() is still waiting and m_polling blocks the regular polls.
    // This timer fills the gap so that the relay keeps hearing from the television.
    m_keepAliveTimer.start(m_times.keepAlive);
    QList<TvListsOpResult> results;
    try {
        auto applyingChanges = applyTvListsChanges(*changes, m_target);
        results = co_await std::move(applyingChanges);
    } catch (...) {
        // The timer is a member, so it may only be touched while the session lives; the exception
        // goes on to tick() either way.
        if (*alive) m_keepAliveTimer.stop();
        throw;
    }
    if (!*alive) co_return;
    m_keepAliveTimer.stop();
    tvListsLine(QStringLiteral("aplicado en %1 ms: %2").arg(watch.elapsed()).arg(outcomes(results)));

    // The revision rises by one per change set, not per operation: at revision 4, two good results
    // and one failed one give 5, while three failed ones leave it at 4.
    if (std::any_of(results.begin(), results.end(), [](const TvListsOpResult& r) { return r.ok; })) ++m_rev;
    const QString resultBlob = TvListsCrypto::seal(m_keys, TvListsEnvelopeType::result,
                                                   TvListsResult{changes->cid, m_rev, results}.toJson());
    // Built after the revision has been raised, so the state and the result sent together carry
    // the same number.
    auto building = stateBlob();
    const QString state = co_await std::move(building);
    if (!*alive) co_return;
    auto posting = api.result(token, pending.n, resultBlob, state);
    co_await std::move(posting);
    if (!*alive) co_return;
    tvListsLine(QStringLiteral("resultado enviado a los %1 ms").arg(watch.elapsed()));
    deliver([this] { emit applied(); });
}

QCoro::Task<QString> TvListsTvSession::stateBlob()
{
    // The keys, revision and list limit are taken before the wait, so sealing afterwards reads no
    // member of a session that may be gone.
    const TvListsKeys keys = m_keys;
    TvListsState state;
    state.rev = m_rev;
    state.maxLists = m_target.maxLists();
    auto reading = m_target.lists();
    state.lists = co_await std::move(reading);
    co_return TvListsCrypto::seal(keys, TvListsEnvelopeType::state, state.toJson());
}

void TvListsTvSession::end()
{
    // Makes the ended signal a one-time event, and keeps it from being sent once close() has ended
    // the session itself.
    if (m_ended) return;
    m_ended = true;
    m_pollTimer.stop();
    deliver([this] { emit ended(); });
}

QCoro::Task<void> TvListsTvSession::close()
{
    m_pollTimer.stop();
    if (m_closed) co_return;
    m_closed = true;
    const std::shared_ptr<bool> alive = m_alive;
    // Looks again after each pause: with the default step of 200 ms, a poll that finishes after
    // 450 ms is noticed at about 600 ms. Signals of that last poll are still queued, because the
    // stream closes only at the end.
    while (m_polling && !m_ended) {
        auto pause = QCoro::sleepFor(m_times.closeStep);
        co_await std::move(pause);
        if (!*alive) co_return;
    }
    if (!m_ended) {
        m_ended = true;
        // When the pairing is still being opened there is no token yet; start() then sees m_closed
        // and closes the pairing itself.
        if (m_opened) {
            auto closing = closeQuietly(m_api, m_opened->tvToken);
            co_await std::move(closing);
            if (!*alive) co_return;
        }
    }
    m_streamClosed = true;
}
