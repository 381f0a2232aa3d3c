#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Title, season and episode read from an episode's name ("Dark S01E02", "Dark - 1x02").
struct EpisodeTitle {
    QString title; // never empty
    qint64 season = 0;
    qint64 episode = 0;

    // "Dark S1 E2", for diagnostics.
    QString toString() const;

    bool operator==(const EpisodeTitle&) const = default;
};

// Nothing when the name carries no season and episode, or nothing stands before them.
std::optional<EpisodeTitle> parseEpisodeTitle(QStringView name);
