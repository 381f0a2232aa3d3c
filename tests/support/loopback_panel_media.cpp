/*
 * Plays the panel's media answers by building JSON text by hand for one route, choosing the shape
 * from the "action" query value. The handler and the setters share one State behind a mutex, so a
 * test can change titles, delay or image between requests. The static text functions feed the
 * replies and are public, so a test can work out the same expected text from an id or title.
 */
#include "tests/support/loopback_panel_media.h"

#include "core/util/json_string.h"
#include "tests/support/loopback_http_server.h"

#include <QUrlQuery>

LoopbackPanelMedia::LoopbackPanelMedia(LoopbackHttpServer& server)
{
    // The handler holds its own shared_ptr to the state, not `this`, so the state stays valid even
    // when the server outlives this object.
    server.route("/player_api.php", [state = state_](const HttpRequest& request) {
        const QUrlQuery query(request.url());
        const QString action = query.queryItemValue(QStringLiteral("action"));
        if (action == QLatin1String("get_vod_info")) {
            const QString id = query.queryItemValue(QStringLiteral("vod_id"));
            // The JSON pieces put no quotes around an appended value, so appendJsonString has to
            // write them along with any escaping.
            QString json = QStringLiteral(R"({"info":{"plot":)");
            appendJsonString(json, moviePlot(id));
            json += QStringLiteral(R"(,"genre":"Drama, Thriller","rating":"7.6","releasedate":"2019-04-02",)"
                                   R"("director":)");
            appendJsonString(json, movieDirector());
            json +=
                QStringLiteral(R"(,"cast":"Ana Soler, Joan Puig","duration":"01:52:00"},"movie_data":{}})");
            HttpResponse reply = HttpResponse::text(json.toUtf8());
            // Only the delay comes from shared state, so the lock is taken after the text is
            // built.
            const QMutexLocker lock(&state->mutex);
            reply.headerDelayMs = state->movieDelayMs;
            return reply;
        }
        if (action == QLatin1String("get_series")) {
            // Held for the whole loop, so the list cannot change between the size check and the
            // reads.
            const QMutexLocker lock(&state->mutex);
            QString json = QStringLiteral("[");
            for (qsizetype i = 0; i < state->seriesTitles.size(); ++i) {
                if (i > 0) json += QLatin1Char(',');
                json += QStringLiteral(R"({"name":)");
                appendJsonString(json, state->seriesTitles[i]);
                // Ids follow list position: titles {"A", "B"} give series_id 1 and 2, so
                // reordering the titles renumbers the series.
                json += QStringLiteral(R"(,"series_id":%1,"genre":"Comedy","rating_5based":4.1,"plot":)")
                            .arg(i + 1);
                appendJsonString(json, seriesPlot(state->seriesTitles[i]));
                json += QLatin1Char('}');
            }
            json += QLatin1Char(']');
            return HttpResponse::text(json.toUtf8());
        }
        if (action == QLatin1String("get_series_info")) {
            // The id is not checked against seriesTitles; it only ends up in the episode titles.
            const QString id = query.queryItemValue(QStringLiteral("series_id"));
            QString json = QStringLiteral(R"({"info":{"cast":)");
            appendJsonString(json, seriesCast());
            json += QStringLiteral(R"(},"episodes":{"1":[)");
            const QMutexLocker lock(&state->mutex);
            for (int episode = 1; episode <= 2; ++episode) {
                if (episode > 1) json += QLatin1Char(',');
                json += QStringLiteral(R"({"episode_num":%1,"title":)").arg(episode);
                appendJsonString(json, episodeTitle(id, episode));
                // Leaves "info" open so that the image can still be added; the "}}" below closes
                // "info" and then the episode.
                json += QStringLiteral(R"(,"info":{"plot":"A storm closes the harbour.","rating":"8.1")");
                if (!state->episodeImage.isEmpty()) {
                    json += QStringLiteral(R"(,"movie_image":)");
                    appendJsonString(json, state->episodeImage);
                }
                json += QStringLiteral("}}");
            }
            // Closes the season's array, "episodes" and the whole reply.
            json += QStringLiteral("]}}");
            return HttpResponse::text(json.toUtf8());
        }
        return HttpResponse::text("[]");
    });
}

void LoopbackPanelMedia::setSeriesTitles(const QStringList& titles)
{
    const QMutexLocker lock(&state_->mutex);
    state_->seriesTitles = titles;
}

void LoopbackPanelMedia::setMovieDelayMs(int delay)
{
    const QMutexLocker lock(&state_->mutex);
    state_->movieDelayMs = delay;
}

void LoopbackPanelMedia::setEpisodeImage(const QString& address)
{
    const QMutexLocker lock(&state_->mutex);
    state_->episodeImage = address;
}

QString LoopbackPanelMedia::episodeTitle(const QString& seriesId, int episode)
{
    // Episode 2 of series "5" gives "The keeper's log, part 2 (series 5)".
    return QStringLiteral("The keeper's log, part %1 (series %2)").arg(episode).arg(seriesId);
}

QString LoopbackPanelMedia::moviePlot(const QString& streamId)
{
    return QStringLiteral("A night train crosses the border carrying the secret of movie %1.").arg(streamId);
}

QString LoopbackPanelMedia::seriesPlot(const QString& title)
{
    return QStringLiteral("Every season of %1 follows a family of lighthouse keepers.").arg(title);
}
