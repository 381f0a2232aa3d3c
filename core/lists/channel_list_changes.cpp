/*
 * Works out the steps that turn rows showing one channel list into rows showing another. The
 * shared start and end are set aside, the middle goes to listChanges as text keys, and the steps
 * it answers are shifted back to whole-list positions. When the middle is too long or listChanges
 * gives no answer, the steps come from the two lengths alone.
 */
#include "core/lists/channel_list_changes.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Past these, working out the change row by row costs more than the rows it keeps.
constexpr qsizetype channelListMiddleLimit = 2000;
constexpr qsizetype channelListMaxSteps = 64;

std::optional<QList<ListChange>> channelListChangesByStream(const QList<ChannelPtr>& before,
                                                            const QList<ChannelPtr>& after)
{
    // The common start and end are compared in place; only what lies between is keyed.
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < common && sameStream(*before.at(head), *after.at(head)))
        ++head;
    qsizetype tail = 0;
    // Stopping at common - head keeps the tail from taking an entry the head already counted: for
    // [A] and [A, A] the head is 1 and the tail 0, leaving middles of 0 and 1.
    while (tail < common - head &&
           sameStream(*before.at(before.size() - 1 - tail), *after.at(after.size() - 1 - tail)))
        ++tail;
    const qsizetype beforeMiddle = before.size() - head - tail;
    const qsizetype afterMiddle = after.size() - head - tail;
    if (beforeMiddle > channelListMiddleLimit || afterMiddle > channelListMiddleLimit) return std::nullopt;
    const auto keysOf = [head](const QList<ChannelPtr>& list, qsizetype size) {
        QStringList keys;
        keys.reserve(size);
        QHash<QString, int> seen;
        for (qsizetype i = head; i < head + size; ++i) {
            QString url = list.at(i)->url();
            // Repeats of a URL get a number after a line break, so a stream listed twice in the
            // middle gives two different keys.
            const int earlier = seen[url]++;
            if (earlier > 0) url += QLatin1Char('\n') + QString::number(earlier);
            keys.append(std::move(url));
        }
        return keys;
    };
    std::optional<QList<ListChange>> steps =
        listChanges(keysOf(before, beforeMiddle), keysOf(after, afterMiddle), channelListMaxSteps);
    if (!steps) return std::nullopt;
    for (ListChange& step : *steps) {
        step.first += head;
        step.last += head;
        step.to += head;
    }
    return steps;
}

} // namespace

bool sameStream(const Channel& a, const Channel& b)
{
    if (&a == &b) return true;
    const Channel::Utf8 x = a.urlUtf8();
    const Channel::Utf8 y = b.urlUtf8();
    if (x.size() != y.size()) return false;
    // With heads of equal length the pieces line up and can be compared whole.
    if (x.head.size() == y.head.size()) return x.head == y.head && x.rest == y.rest;
    // The two pieces of each are cut at different places.
    const auto byteAt = [](const Channel::Utf8& text, qsizetype i) {
        return i < text.head.size() ? text.head[i] : text.rest[i - text.head.size()];
    };
    for (qsizetype i = 0; i < x.size(); ++i)
        if (byteAt(x, i) != byteAt(y, i)) return false;
    return true;
}

QList<ListChange> channelListChanges(const QList<ChannelPtr>& before, const QList<ChannelPtr>& after)
{
    if (std::optional<QList<ListChange>> steps = channelListChangesByStream(before, after)) return *steps;
    // By place: going from 5 channels to 3 removes rows 3 to 4, going from 3 to 5 inserts them,
    // and equal lengths need no step.
    QList<ListChange> steps;
    if (after.size() < before.size())
        steps.append({ListChange::Kind::remove, after.size(), before.size() - 1, 0});
    if (after.size() > before.size())
        steps.append({ListChange::Kind::insert, before.size(), after.size() - 1, 0});
    return steps;
}
