#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/channel.h"
#include "core/models/series.h"

// What a view of a home tab lists. The name of a kind is the id of its view, except for group
// views ("group|" and the category's name).
enum class HomeViewKind { all, events, favorites, history, suggestions, group };

QString homeViewKindName(HomeViewKind kind);

// A line of a history view: the entry found for a stored key, and when it was watched.
struct HomeHistoryRow {
    QString key;
    ChannelPtr entry;
    QDateTime time;
};

// One labelled list of a tab: live channels or movies, series, or history rows. Lists are the
// index's own (implicitly shared), never copies, except the small library lists.
struct HomeView {
    HomeViewKind kind = HomeViewKind::all;
    QString label;
    std::optional<QList<ChannelPtr>> channels;
    std::optional<QList<SeriesPtr>> shows;
    std::optional<QList<HomeHistoryRow>> history;
    // An adult group hidden behind the parental PIN: its list is empty, its count the full one.
    bool locked = false;
    std::optional<int> fixedCount;

    // Finds the view again across rebuilds.
    QString id() const;
    int count() const;
};

// A line of the classic category list.
struct HomeSidebarEntry {
    int count = 0;
    QString icon; // empty: none
    QString label;
    bool special = false;

    bool operator==(const HomeSidebarEntry&) const = default;
};

HomeSidebarEntry homeSidebarEntry(const HomeView& view);
QList<HomeSidebarEntry> homeSidebarEntries(const QList<HomeView>& views);
