/*
 * Derives a view's id, its count and its sidebar line from the view's own fields, without asking
 * the library or the home.
 */
#include "app/screens/home/home_view.h"

QString homeViewKindName(HomeViewKind kind)
{
    switch (kind) {
    case HomeViewKind::all:
        return QStringLiteral("all");
    case HomeViewKind::events:
        return QStringLiteral("events");
    case HomeViewKind::favorites:
        return QStringLiteral("favorites");
    case HomeViewKind::history:
        return QStringLiteral("history");
    case HomeViewKind::suggestions:
        return QStringLiteral("suggestions");
    case HomeViewKind::group:
        return QStringLiteral("group");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks a name.
    return {};
}

QString HomeView::id() const
{
    // The prefix keeps a category from clashing with a built-in view: one called "history" becomes
    // "group|history".
    if (kind == HomeViewKind::group) return QStringLiteral("group|") + label;
    return homeViewKindName(kind);
}

int HomeView::count() const
{
    // The fixed count comes first: a locked group of 120 entries has an empty list and must still
    // show 120.
    if (fixedCount) return *fixedCount;
    if (channels) return int(channels->size());
    if (shows) return int(shows->size());
    if (history) return int(history->size());
    return 0;
}

HomeSidebarEntry homeSidebarEntry(const HomeView& view)
{
    HomeSidebarEntry entry;
    entry.count = view.count();
    entry.label = view.label;
    // The lock replaces the icon the kind would have.
    if (view.locked) {
        entry.icon = QStringLiteral("lock");
    } else {
        switch (view.kind) {
        case HomeViewKind::favorites:
            entry.icon = QStringLiteral("star");
            break;
        case HomeViewKind::history:
            entry.icon = QStringLiteral("history");
            break;
        case HomeViewKind::suggestions:
            entry.icon = QStringLiteral("sparkle");
            break;
        // The kinds without an icon: all, events and group.
        default:
            break;
        }
    }
    entry.special = view.kind == HomeViewKind::favorites || view.kind == HomeViewKind::history ||
                    view.kind == HomeViewKind::suggestions;
    return entry;
}

QList<HomeSidebarEntry> homeSidebarEntries(const QList<HomeView>& views)
{
    QList<HomeSidebarEntry> entries;
    entries.reserve(views.size());
    for (const HomeView& view : views)
        entries.append(homeSidebarEntry(view));
    return entries;
}
