/*
 * Answers series details from a table of shared answers keyed by panel host and series id. `load`
 * finds or creates the answer and waits on it; a newly created one starts a detached `fetch`,
 * which downloads the reply, decodes it on a worker and settles the answer, waking every waiting
 * `load`.
 */
#include "app/media_info/series_detail_loader.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <simdjson.h>

#include "app/loading/capped_get.h"
#include "app/loading/panel_reply_json.h"
#include "app/loading/provider_network.h"
#include "core/library/panel_media_readers.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"

SeriesDetailLoader::SeriesDetailLoader(QObject* parent, SeriesDetailLimits limits)
    : QObject(parent), limits_(limits), network_(createProviderNetwork())
{
}

SeriesDetailLoader::~SeriesDetailLoader() = default;

QCoro::Task<std::optional<SeriesDetail>> SeriesDetailLoader::load(XtreamApi panel, QString seriesId)
{
    const QString key = panel.hostKey() + QLatin1Char('/') + seriesId;
    std::shared_ptr<Answer> answer = answers_.value(key);
    if (!answer) {
        answer = std::make_shared<Answer>();
        // Entered before the request starts, so a second call for the same key finds this answer
        // and waits on it instead of asking the panel again.
        answers_.insert(key, answer);
        startDetached(fetch(panel, seriesId, key, answer), QStringLiteral("No se pudo cargar la serie"));
    }
    auto waiting = awaitSharedAnswer(answer);
    std::optional<SeriesDetail> detail = co_await std::move(waiting);
    co_return detail;
}

QCoro::Task<void> SeriesDetailLoader::fetch(XtreamApi panel, QString seriesId, QString key,
                                            std::shared_ptr<Answer> answer)
{
    // The loader may be destroyed during a wait. The coroutine holds the answer itself, and the
    // table is touched afterwards only if the loader is still there.
    const QPointer<SeriesDetailLoader> self(this);
    std::optional<SeriesDetail> detail;
    try {
        auto getting = cappedGet(network_.get(), providerRequest(panel.seriesInfoUri(seriesId)), limits_.timeout,
                                 limits_.maxBody);
        std::optional<std::vector<QByteArray>> pieces = co_await std::move(getting);
        if (pieces) {
            auto decoding = runOffThread([pieces = std::move(*pieces)]() mutable {
                std::optional<SeriesDetail> read;
                readPanelReply(joinCappedPieces(std::move(pieces)),
                               [&read](const simdjson::dom::element& root) { read = parseSeriesDetail(root); });
                return read;
            });
            detail = co_await std::move(decoding);
        }
    } catch (...) {
        detail.reset();
    }
    // A failure is forgotten at once: the next call asks the panel again.
    if (self && !detail && answers_.value(key) == answer) answers_.remove(key);
    // Settled after the removal above: a caller that wakes here and asks again must not find the
    // failed answer in the table.
    answer->settle(std::move(detail));
}
