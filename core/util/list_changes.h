#pragma once

#include <QHash>
#include <QList>

#include <optional>

// One step that turns a list into another where it stands, in the terms of a list model's
// signals: rows that go, one row that moves to an earlier place, or rows that come.
struct ListChange {
    enum class Kind { remove, move, insert };
    Kind kind = Kind::remove;
    // remove: rows first … last of the list as it stands; insert: rows first … last of the new
    // list, placed there; move: row first goes to place `to` (before it).
    qsizetype first = 0;
    qsizetype last = 0;
    qsizetype to = 0;

    bool operator==(const ListChange&) const = default;
};

// Whether the steps may move a row: a row that stays but stands elsewhere is moved, or else it
// goes and comes again (for views whose proxies take a move as a reset).
enum class ListMoves { allowed, none };

// The steps that turn the rows with keys `before` into those with keys `after`, in the order to
// apply them: the rows that go, last first; then, from the top, each row that stays but stands
// later is moved up and those that come are inserted. A row whose key is in both lists stays,
// and so does a place: between two rows that stay, rows that go and rows that come pair up in
// order, the one that goes staying to show the one that comes. After the steps every row takes
// the fields of the row of `after` at its place. None when a key repeats in either list, or
// when more than `maxSteps` steps would be needed (0: no limit).
template <typename Key>
std::optional<QList<ListChange>> listChanges(const QList<Key>& before, const QList<Key>& after,
                                             qsizetype maxSteps = 0, ListMoves moves = ListMoves::allowed)
{
    QHash<Key, qsizetype> newAt;
    newAt.reserve(after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (newAt.contains(after.at(i))) return std::nullopt;
        newAt.insert(after.at(i), i);
    }
    // Where each row of `before` stands in the new list, negative for one that goes.
    QList<qsizetype> target(before.size(), -1);
    QList<bool> seen(after.size(), false);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = newAt.constFind(before.at(i));
        if (found == newAt.cend()) continue;
        if (seen[*found]) return std::nullopt;
        seen[*found] = true;
        target[i] = *found;
    }
    // The rows that stay in order in both lists (the first of each that keeps the order); the
    // others move, or without moves go and come.
    QList<std::pair<qsizetype, qsizetype>> anchors;
    for (qsizetype i = 0, last = -1; i < before.size(); ++i) {
        if (target.at(i) < 0) continue;
        if (target.at(i) > last) {
            anchors.append({i, target.at(i)});
            last = target.at(i);
        } else if (moves == ListMoves::none) {
            seen[target.at(i)] = false;
            target[i] = -2; // goes, to come again: it takes no other's place
        }
    }
    anchors.append({before.size(), after.size()});
    // Between two of them, rows that go take the places of rows that come, in order.
    qsizetype oldFrom = 0;
    qsizetype newFrom = 0;
    for (const auto& [oldTo, newTo] : std::as_const(anchors)) {
        qsizetype coming = newFrom;
        for (qsizetype i = oldFrom; i < oldTo; ++i) {
            if (target.at(i) != -1) continue;
            while (coming < newTo && seen.at(coming))
                ++coming;
            if (coming == newTo) break;
            target[i] = coming;
            seen[coming] = true;
        }
        oldFrom = oldTo + 1;
        newFrom = newTo + 1;
    }

    QList<ListChange> steps;
    const auto tooMany = [&] { return maxSteps > 0 && steps.size() > maxSteps; };
    for (qsizetype last = before.size() - 1; last >= 0;) {
        if (target.at(last) >= 0) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && target.at(first - 1) < 0)
            --first;
        steps.append({ListChange::Kind::remove, first, last, 0});
        if (tooMany()) return std::nullopt;
        last = first - 1;
    }
    // Where each remaining row goes, in its order; it turns into 0, 1, 2 … as rows are moved up
    // and inserted.
    QList<qsizetype> kept;
    kept.reserve(before.size());
    for (const qsizetype at : std::as_const(target))
        if (at >= 0) kept.append(at);
    for (qsizetype at = 0; at < after.size();) {
        if (at < kept.size() && kept.at(at) == at) {
            ++at;
            continue;
        }
        if (seen[at]) {
            qsizetype from = at + 1;
            while (kept.at(from) != at)
                ++from;
            steps.append({ListChange::Kind::move, from, from, at});
            kept.move(from, at);
            ++at;
        } else {
            qsizetype last = at;
            while (last + 1 < after.size() && !seen[last + 1])
                ++last;
            steps.append({ListChange::Kind::insert, at, last, 0});
            kept.insert(at, last - at + 1, 0);
            for (qsizetype i = at; i <= last; ++i)
                kept[i] = i;
            at = last + 1;
        }
        if (tooMany()) return std::nullopt;
    }
    return steps;
}

// Makes one step in a list of rows: `next` is the new list, from which inserted rows are taken.
template <typename T> void applyListChange(QList<T>& rows, const ListChange& step, const QList<T>& next)
{
    switch (step.kind) {
    case ListChange::Kind::remove:
        rows.remove(step.first, step.last - step.first + 1);
        break;
    case ListChange::Kind::move:
        rows.move(step.first, step.to);
        break;
    case ListChange::Kind::insert:
        rows.insert(step.first, step.last - step.first + 1, T());
        for (qsizetype i = step.first; i <= step.last; ++i)
            rows[i] = next.at(i);
        break;
    }
}
