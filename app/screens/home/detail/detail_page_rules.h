#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app/screens/home/gallery/gallery_item.h"
#include "core/library/media_info.h"
#include "core/library/watch_progress.h"
#include "core/models/episode.h"

// The rules of a title's detail page as plain functions of what it shows.

using DetailProgressOf = std::function<std::optional<WatchProgress>(const Channel&)>;

// What details are looked up for: a movie's entry, a series' first episode; none for a series
// without episodes.
ChannelPtr detailProbe(const GalleryItem& item);

// The season a series' page starts on: its lowest season number; none for a movie or a series
// without season numbers.
std::optional<qint64> detailFirstSeason(const GalleryItem& item);

// What the play button plays: a movie's entry; for a series the first episode in progress, else
// the first of the selected season, else the first episode; none for a series without episodes.
ChannelPtr detailPrimary(const GalleryItem& item, std::optional<qint64> selectedSeason,
                         const DetailProgressOf& progressOf);

// The episodes the page lists: the selected season's when the series has season numbers, else all.
QList<Episode> detailEpisodeRows(const Series& series, std::optional<qint64> selectedSeason);

// The cast text split at "," with each name trimmed and blanks dropped, at most `limit` names.
QStringList detailCastNames(const QString& cast, qsizetype limit = 16);

// The first character of each of the first two words, upper-cased: "  ana   maría " gives "AM".
QString detailCastInitials(const QString& name);

// The details of one episode: under its stream id, else "s" + season (1 when it has none) + ":" +
// its number; none for an unnumbered episode that has no stream id entry.
std::optional<EpisodeInfo> detailEpisodeInfo(const SeriesDetail& detail, const Episode& episode);
