#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class LoopbackHttpServer;

// Answers "player_api.php" on a loopback server as a panel does for movie and series details:
// "get_vod_info" for every movie id, with details made from the id, and "get_series" with one
// record per title given (series ids counted from 1), and "get_series_info" for every series id
// with the cast and two episodes of season 1. Other actions get an empty list.
class LoopbackPanelMedia {
public:
    explicit LoopbackPanelMedia(LoopbackHttpServer& server);

    // May be called while the server runs.
    void setSeriesTitles(const QStringList& titles);
    // Movie details wait this long before their headers, so a screen shows its loading state.
    void setMovieDelayMs(int delay);
    // The image address of every episode (none by default).
    void setEpisodeImage(const QString& address);

    static QString moviePlot(const QString& streamId);
    static QString seriesPlot(const QString& title);
    static QString movieDirector() { return QStringLiteral("Marta Ribas"); }
    static QString seriesCast() { return QStringLiteral("Ana Soler, Joan Puig"); }
    static QString episodeTitle(const QString& seriesId, int episode);

private:
    struct State {
        QMutex mutex;
        QStringList seriesTitles;
        int movieDelayMs = 0;
        QString episodeImage;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
