/*
 * Turns observations of the player into progress values and keeps such values in a book that is
 * replaced, not changed. observe works out the position and a completed mark that sticks; record
 * takes a value and returns a new book. A book is a list plus a hash from key to place, and the
 * two must agree, so ofEntries rebuilds the hash wherever places shift. On reading,
 * WatchProgress::fromJson throws for a bad value, and ProgressBook::fromJson catches that and goes
 * on with the next item.
 */
#include "core/library/watch_progress.h"

#include "core/epg/json_text_writer.h"
#include "core/library/library_json.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// For 45 minutes, 4 % of 2,700,000 ms is 108,000 ms, so the window is 108 s; for 20 minutes,
// 48,000 ms lie under the floor and it is 90 s. A duration of 0 gives 90 s too, so the caller has
// to rule out an unknown duration itself.
milliseconds WatchProgress::creditsWindow(microseconds duration)
{
    const auto wholeMs = duration_cast<milliseconds>(duration).count();
    const milliseconds window{static_cast<long long>(std::llround(double(wholeMs) * 0.04))};
    const milliseconds floor = std::chrono::seconds(90);
    return window > floor ? window : floor;
}

WatchProgress WatchProgress::observe(microseconds duration, bool finished, const QDateTime& now,
                                     microseconds position, const std::optional<WatchProgress>& previous)
{
    // A position past the end leaves a negative rest and so counts as near the end.
    const bool nearEnd = duration.count() > 0 && duration - position <= creditsWindow(duration);
    WatchProgress next;
    next.duration = duration;
    next.position = finished ? duration : position;
    // Once completed, an item stays so even when it is played again from the start. An item of 90
    // s or less lies wholly inside the credits window, so without the test for a position above 0,
    // merely opening it would complete it.
    next.completed = (previous && previous->completed) || finished || (nearEnd && position.count() > 0);
    next.updatedAt = libraryTimeOf(now);
    return next;
}

double WatchProgress::fraction() const
{
    const qint64 total = duration_cast<milliseconds>(duration).count();
    // Also catches durations below one millisecond, which become 0 here and would divide by zero.
    if (total < 1) return 0;
    const double share = double(duration_cast<milliseconds>(position).count()) / double(total);
    return std::clamp(share, 0.0, 1.0);
}

void WatchProgress::writeJsonMembers(JsonTextWriter& out) const
{
    out.raw("\"p\":");
    out.integer(duration_cast<milliseconds>(position).count());
    out.raw(",\"d\":");
    out.integer(duration_cast<milliseconds>(duration).count());
    out.raw(",\"t\":");
    writeLibraryTime(out, updatedAt);
    // Left out when false; fromJson takes a missing "c" as not completed.
    if (completed) out.raw(",\"c\":true");
}

QByteArray WatchProgress::toJson() const
{
    ByteArraySink sink;
    {
        // The inner block ends the writer's life before the sink's bytes are read.
        JsonTextWriter out(sink);
        out.raw('{');
        writeJsonMembers(out);
        out.raw('}');
    }
    return sink.bytes();
}

WatchProgress WatchProgress::fromJson(const simdjson::dom::element& object)
{
    int64_t position = 0;
    int64_t duration = 0;
    std::string_view time;
    // A real number such as 1234.0 is no integer; simdjson tells the two apart.
    if (object["p"].get_int64().get(position) || object["d"].get_int64().get(duration) ||
        object["t"].get_string().get(time))
        throw std::invalid_argument("watch progress");
    const std::optional<LibraryTime> updatedAt =
        parseLibraryTime(QString::fromUtf8(time.data(), qsizetype(time.size())));
    if (!updatedAt) throw std::invalid_argument("watch progress time");
    bool completed = false;
    WatchProgress progress;
    progress.position = duration_cast<microseconds>(milliseconds(position));
    progress.duration = duration_cast<microseconds>(milliseconds(duration));
    progress.updatedAt = *updatedAt;
    // get() returns an error code that is true on failure, so a missing or non-boolean "c" means
    // not completed, where a bad "p", "d" or "t" rejects the whole value.
    progress.completed = !object["c"].get_bool().get(completed) && completed;
    return progress;
}

// --- the book ---

ProgressBook::ProgressBook()
{
    // Default-made books share this one Data, so sharesWith holds between them, and the lookups
    // need no null test for `places`.
    static const std::shared_ptr<const Data> empty =
        std::make_shared<const Data>(Data{{}, std::make_shared<const QHash<QString, qsizetype>>()});
    data_ = empty;
}

// The keys must be unique, since of two equal ones the hash would keep only the later place. This
// walks the whole book, which record avoids where no place moves.
ProgressBook ProgressBook::ofEntries(QList<Entry> entries)
{
    auto places = std::make_shared<QHash<QString, qsizetype>>();
    places->reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        places->insert(entries.at(i).key, i);
    return ProgressBook(std::make_shared<const Data>(Data{std::move(entries), std::move(places)}));
}

std::optional<WatchProgress> ProgressBook::valueOf(const QString& key) const
{
    const auto found = data_->places->constFind(key);
    if (found == data_->places->constEnd()) return std::nullopt;
    return data_->entries.at(*found).progress;
}

int ProgressBook::completedCount(const QStringList& keys) const
{
    int count = 0;
    for (const QString& key : keys) {
        const auto found = data_->places->constFind(key);
        if (found != data_->places->constEnd() && data_->entries.at(*found).progress.completed) ++count;
    }
    return count;
}

ProgressBook ProgressBook::record(const QString& key, const WatchProgress& progress) const
{
    const auto found = data_->places->constFind(key);
    if (found != data_->places->constEnd()) {
        // The keys stay as they are, and so does their lookup.
        QList<Entry> entries = data_->entries;
        entries[*found].progress = progress;
        return ProgressBook(std::make_shared<const Data>(Data{std::move(entries), data_->places}));
    }
    if (data_->entries.size() < cap) {
        QList<Entry> entries = data_->entries;
        entries.append({key, progress});
        auto places = std::make_shared<QHash<QString, qsizetype>>(*data_->places);
        // The entry is already appended: after 3 earlier ones, size() - 1 is 3, its place.
        places->insert(key, entries.size() - 1);
        return ProgressBook(std::make_shared<const Data>(Data{std::move(entries), std::move(places)}));
    }
    // Full: the oldest values go, the survivors keep their order.
    QList<Entry> all = data_->entries;
    all.append({key, progress});
    // This is 1 for a book of exactly `cap` entries and more for a longer one, which fromJson can
    // give because it does not trim. The new value competes as well, and goes itself if its time
    // is the oldest.
    const qsizetype excess = all.size() - cap;
    QList<qsizetype> byAge(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        byAge[i] = i;
    // Only the `excess` oldest have to come first, in whatever order, so a full sort is not
    // needed. Ordering places instead of entries leaves `all` in the book's order for the copy
    // below.
    std::nth_element(byAge.begin(), byAge.begin() + (excess - 1), byAge.end(),
                     [&all](qsizetype a, qsizetype b) {
                         return all.at(a).progress.updatedAt < all.at(b).progress.updatedAt;
                     });
    QList<bool> dropped(all.size(), false);
    for (qsizetype i = 0; i < excess; ++i)
        dropped[byAge.at(i)] = true;
    QList<Entry> kept;
    kept.reserve(cap);
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!dropped.at(i)) kept.append(std::move(all[i]));
    return ofEntries(std::move(kept));
}

ProgressBook ProgressBook::remove(const QString& key) const
{
    const auto found = data_->places->constFind(key);
    if (found == data_->places->constEnd()) return *this;
    QList<Entry> entries = data_->entries;
    // Every later entry moves up one place, so the old lookup cannot be shared.
    entries.removeAt(*found);
    return ofEntries(std::move(entries));
}

void ProgressBook::writeJson(JsonTextWriter& out) const
{
    out.raw('[');
    bool first = true;
    for (const Entry& entry : data_->entries) {
        out.raw(first ? "{\"k\":" : ",{\"k\":");
        first = false;
        out.string(QStringView(entry.key));
        out.raw(',');
        entry.progress.writeJsonMembers(out);
        out.raw('}');
    }
    out.raw(']');
}

QByteArray ProgressBook::toJson() const
{
    return libraryJsonOf(*this);
}

ProgressBook ProgressBook::fromJson(const simdjson::dom::element& value)
{
    simdjson::dom::array items;
    if (value.get_array().get(items)) return ProgressBook();
    QList<Entry> entries;
    QHash<QString, qsizetype> places;
    for (const simdjson::dom::element item : items) {
        if (!item.is_object()) continue;
        const std::optional<QString> key = libraryKeyOf(item);
        if (!key) continue;
        WatchProgress progress;
        try {
            progress = WatchProgress::fromJson(item);
        } catch (const std::invalid_argument&) {
            continue;
        }
        // A key met again keeps its first place and takes the later value.
        const auto known = places.constFind(*key);
        if (known != places.constEnd()) {
            entries[*known].progress = progress;
            continue;
        }
        // Inserted before the append, while size() is still the place the entry is about to take.
        places.insert(*key, entries.size());
        entries.append({*key, progress});
    }
    return ofEntries(std::move(entries));
}
