/*
 * Fetches a panel's category and stream lists on a thread created for each load and joins them
 * into one XtreamCategories. load and loadAndApply both go through runOnWorker, which starts a
 * worker, queues runFetch on it and awaits a future fed by a shared promise. The follow-up work on
 * the cache and the saved snapshot also runs on that thread, so its file work never holds up the
 * caller. Results and exceptions come back through the promise, and the thread ends itself once it
 * is finished. Addresses found to have no panel are remembered, so later loads fail without
 * starting a thread.
 */
#include "app/loading/http_xtream_categories_loader.h"

#include "app/loading/xtream_categories_cache.h"
#include "core/lists/xtream_categories_builder.h"
#include "core/snapshots/recategorize_snapshot.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFuture>
#include <QJsonArray>
#include <QPromise>
#include <QScopeGuard>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace {

// The thread of one fetch, with its own event loop: the fetch runs there as a coroutine and
// owns its HTTP client.
class CategoriesWorker final : public QThread {
public:
    CategoriesWorker() { m_context.moveToThread(this); }
    ~CategoriesWorker() override
    {
        // cancel() has to come first: wait() returns only when the thread's event loop ends, which
        // happens when runFetch reaches quit(). For a thread that has already finished, both calls
        // return at once.
        cancel();
        wait();
    }

    // An object living on the worker thread, to queue calls to it.
    QObject* context() { return &m_context; }
    const std::atomic<bool>* cancelledFlag() const { return &m_cancelled; }

    // On the worker thread only.
    void setFetcher(XtreamActionFetcher* fetcher) { m_fetcher = fetcher; }

    // Callable from another thread. The atomic flag is set directly, so the fetcher can see it
    // even while the event loop is busy; the abort is queued because m_fetcher is read and written
    // on the worker thread alone, which is why it needs no lock.
    void cancel()
    {
        m_cancelled = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (m_fetcher) m_fetcher->abortCurrent();
            },
            Qt::QueuedConnection);
    }

private:
    QObject m_context;
    std::atomic<bool> m_cancelled{false};
    XtreamActionFetcher* m_fetcher = nullptr;
};

using Promise = QPromise<XtreamLoadOutcome>;

// The address answered its first action with 404: no panel API there.
class XtreamNoPanelException final : public XtreamCategoriesException {
public:
    XtreamNoPanelException() : XtreamCategoriesException(QStringLiteral("El panel no contestó.")) {}
};

// The fetcher must outlive this coroutine; runFetch keeps both in its own frame. Requests go one
// after another, categories first, because the builder needs all three category lists before it
// can take streams.
QCoro::Task<XtreamCategories> buildStreaming(XtreamActionFetcher* fetcher)
{
    // Counts successful answers out of six requests. If only get_vod_streams succeeds it is 1, so
    // the load goes on and the builder's result decides whether there is anything to return.
    int answered = 0;

    const std::array<QString, 3> categoryActions{QStringLiteral("get_live_categories"),
                                                 QStringLiteral("get_vod_categories"),
                                                 QStringLiteral("get_series_categories")};
    // A list whose request failed stays a null value, while one answered with no elements becomes
    // an empty array.
    std::array<QJsonValue, 3> categoryLists;
    for (size_t i = 0; i < categoryActions.size(); ++i) {
        QJsonArray collected;
        JsonArrayScanner::ObjectHandler collect = [&collected](const JsonObjectView& object) {
            collected.append(object.toQJsonObject());
        };
        auto fetch = fetcher->fetch(categoryActions[i], collect);
        if (co_await fetch) {
            ++answered;
            categoryLists[i] = collected;
        } else if (i == 0 && fetcher->lastNotFound()) {
            // Links that look like a panel's without one behind them: nothing more to ask.
            throw XtreamNoPanelException();
        }
    }

    XtreamCategoriesBuilder builder(categoryLists[0], categoryLists[1], categoryLists[2]);
    const std::array<std::pair<QString, JsonArrayScanner::ObjectHandler>, 3> streamLists{{
        {QStringLiteral("get_live_streams"),
         [&builder](const JsonObjectView& o) { builder.addLiveStream(o); }},
        {QStringLiteral("get_vod_streams"), [&builder](const JsonObjectView& o) { builder.addVodStream(o); }},
        {QStringLiteral("get_series"), [&builder](const JsonObjectView& o) { builder.addSeries(o); }},
    }};
    // A failed list does not stop the loop: the remaining ones are still requested and the result
    // is built from what arrived.
    for (const auto& [action, handler] : streamLists) {
        auto fetch = fetcher->fetch(action, handler);
        if (co_await fetch) ++answered;
    }

    if (fetcher->skippedElements() > 0)
        consoleLine(QStringLiteral("Xtream: %1 elementos de las listas del panel no se pudieron leer")
                        .arg(fetcher->skippedElements()));
    if (answered == 0) throw XtreamCategoriesException(QStringLiteral("El panel no contestó."));
    XtreamCategories categories = builder.build();
    if (categories.isEmpty()) throw XtreamCategoriesException(QStringLiteral("El panel no trae categorías."));
    co_return categories;
}

XtreamLoadOutcome applyFollowUp(const XtreamCategories& categories, const XtreamFollowUp& followUp)
{
    XtreamLoadOutcome outcome{categories};
    if (!followUp.cachePath.isEmpty())
        outcome.cacheWritten =
            FileXtreamCategoriesCache::writeFileSync(followUp.cachePath, followUp.savedAt, categories);
    // A failed rewrite costs only its flag: the categories just fetched, and the cache written
    // above, are still reported to the caller.
    try {
        outcome.snapshotRewritten = recategorizeSnapshotSync(
            followUp.snapshotPath, categories, followUp.expectedCount, followUp.epgUrls, followUp.attributes,
            followUp.categoryOrder, followUp.omitted);
    } catch (...) {
        outcome.snapshotRewritten = false;
    }
    return outcome;
}

// Runs on the worker thread and ends it.
QCoro::Task<void> runFetch(CategoriesWorker* worker, XtreamApi api, XtreamFetchLimits limits,
                           std::optional<XtreamFollowUp> followUp, std::shared_ptr<Promise> promise)
{
    // Nobody awaits this coroutine, so every exception is caught here and handed to the promise,
    // which keeps its type for the catch clauses in runOnWorker.
    try {
        XtreamActionFetcher fetcher(std::move(api), limits, worker->cancelledFlag());
        worker->setFetcher(&fetcher);
        // Declared after the fetcher, so it is destroyed before it: an abort still queued then
        // finds a null pointer rather than a destroyed fetcher.
        const auto forget = qScopeGuard([worker] { worker->setFetcher(nullptr); });
        auto build = buildStreaming(&fetcher);
        XtreamCategories categories = co_await build;
        promise->addResult(followUp ? applyFollowUp(categories, *followUp) : XtreamLoadOutcome{categories});
    } catch (...) {
        promise->setException(std::current_exception());
    }
    // Reached on success and failure alike. Without finish() the awaiting caller would not resume
    // after an empty outcome, and without quit() the thread would keep running and the worker's
    // destructor would block.
    promise->finish();
    worker->quit();
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("sí") : QStringLiteral("no");
}

} // namespace

HttpXtreamCategoriesLoader::HttpXtreamCategoriesLoader(XtreamFetchLimits limits) : m_limits(limits) {}

HttpXtreamCategoriesLoader::~HttpXtreamCategoriesLoader()
{
    // Entries of workers already deleted read as null. Deleting a live one cancels its fetch and
    // blocks until its thread has ended.
    for (const QPointer<QThread>& worker : std::as_const(m_workers)) {
        if (worker) delete worker.data();
    }
}

QCoro::Task<XtreamCategories> HttpXtreamCategoriesLoader::load(XtreamApi api)
{
    QElapsedTimer clock;
    clock.start();
    auto run = runOnWorker(std::move(api), std::nullopt);
    const XtreamLoadOutcome outcome = co_await run;
    const XtreamCategories& categories = outcome.categories;
    consoleLine(
        QStringLiteral("Xtream: categorías armadas en streaming en %1 ms (TV %2, películas %3, series %4)")
            .arg(clock.elapsed())
            .arg(categories.liveByStream().size())
            .arg(categories.movieByStream().size())
            .arg(categories.seriesByKey().size()));
    co_return categories;
}

QCoro::Task<XtreamLoadOutcome> HttpXtreamCategoriesLoader::loadAndApply(XtreamApi api,
                                                                        XtreamFollowUp followUp)
{
    QElapsedTimer clock;
    clock.start();
    auto run = runOnWorker(std::move(api), std::move(followUp));
    XtreamLoadOutcome outcome = co_await run;
    consoleLine(
        QStringLiteral(
            "Xtream: categorías armadas y aplicadas en %1 ms (copia reescrita: %2, caché guardada: %3)")
            .arg(clock.elapsed())
            .arg(yesNo(outcome.snapshotRewritten), yesNo(outcome.cacheWritten)));
    co_return outcome;
}

QCoro::Task<XtreamLoadOutcome> HttpXtreamCategoriesLoader::runOnWorker(XtreamApi api,
                                                                       std::optional<XtreamFollowUp> followUp)
{
    // Asked once per start: an address without a panel is not asked again on every switch.
    const QString key = api.hostKey() + u'|' + api.username();
    // Thrown before any thread is created. The key joins host and user name, so another account on
    // the same host is still asked.
    if (m_noPanel.contains(key)) throw XtreamCategoriesException(QStringLiteral("El panel no contestó."));
    auto promise = std::make_shared<Promise>();
    QFuture<XtreamLoadOutcome> future = promise->future();
    promise->start();

    // Copied here because api is moved into the queued call below, yet the failure text is
    // redacted after that.
    const QStringList secrets{api.username(), api.password()};
    auto* worker = new CategoriesWorker;
    // The worker object belongs to the thread that created it, not to the one it runs, so the
    // deletion takes place in the creator's event loop after the thread has finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Drops the entries of workers that have since been deleted, so the list does not grow with
    // each load.
    m_workers.removeAll(nullptr);
    m_workers.append(worker);
    worker->start();
    // Queued on the context object so that runFetch starts inside the worker's event loop; a
    // direct call would run it on the caller's thread.
    QMetaObject::invokeMethod(
        worker->context(),
        [worker, api = std::move(api), limits = m_limits, followUp = std::move(followUp), promise] {
            // The returned task is dropped and the coroutine carries on by itself. It takes its
            // arguments by value, so they survive the end of this lambda.
            runFetch(worker, api, limits, followUp, promise);
        },
        Qt::QueuedConnection);

    std::optional<XtreamLoadOutcome> outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await future;
    } catch (const XtreamNoPanelException& error) {
        m_noPanel.insert(key);
        failure = error.message();
    } catch (const XtreamCategoriesException& error) {
        // Its text never shows the panel's credentials, whatever their form.
        failure = redactSecrets(redactUrls(error.message()), secrets);
    }
    if (failure) throw XtreamCategoriesException(*failure);
    co_return std::move(*outcome);
}
