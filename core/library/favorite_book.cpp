/*
 * Keeps the starred keys as immutable books that share most of their data. A book is an overlay
 * (keys in front, hidden positions) over a shared layout; `add` and `remove` copy the overlay,
 * change it by one key and hand it to `derived`, which builds the new book and folds the overlay
 * into a fresh layout once it is too long. Iterators present both parts as one list. The JSON text
 * is made with each book, so writing it out later is a plain copy.
 */
#include "core/library/favorite_book.h"

#include "core/util/utf8_decoder.h"

#include "core/library/library_json.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>

namespace {

template <typename Keys> QByteArray favoriteBookJsonOf(const Keys& keys)
{
    // The inner scope ends the writer's life before the sink's bytes are taken.
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        out.raw('[');
        bool first = true;
        for (const QString& key : keys) {
            if (!first) out.raw(',');
            first = false;
            out.string(QStringView(key));
        }
        out.raw(']');
    }
    return sink.bytes();
}

// One key as a JSON text, quotes included.
QByteArray favoriteKeyJson(const QString& key)
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        out.string(QStringView(key));
    }
    return sink.bytes();
}

// Serials start at 1, which leaves 0 free to mean "made from no book" in `madeFrom`.
quint64 favoriteBookSerial()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// --- iterating ---

FavoriteBook::const_iterator::const_iterator(const Data* data, qsizetype at) : data_(data), at_(at)
{
    skipHidden();
}

// Moves `at_` past hidden positions of the layout. With 2 front keys and hidden {0, 1, 4}, `at_` 2
// goes to 3, then 4, and stops there, at layout position 2. This needs `hidden` sorted, since
// `skip_` only moves forward.
void FavoriteBook::const_iterator::skipHidden()
{
    const qsizetype inFront = data_->front.size();
    const QList<qsizetype>& hidden = data_->hidden;
    while (at_ >= inFront && skip_ < hidden.size() && hidden.at(skip_) <= at_ - inFront) {
        if (hidden.at(skip_) == at_ - inFront) ++at_;
        ++skip_;
    }
}

// The reference points into the book's data, which the iterator does not own, so a book with that
// data must outlive it.
const QString& FavoriteBook::const_iterator::operator*() const
{
    const qsizetype inFront = data_->front.size();
    return at_ < inFront ? data_->front.at(at_) : data_->layout->keys.at(at_ - inFront);
}

FavoriteBook::const_iterator& FavoriteBook::const_iterator::operator++()
{
    ++at_;
    skipHidden();
    return *this;
}

// `skip_` may stay 0 here because iterators compare by `at_` alone. Hidden positions at the tail
// are stepped over by skipHidden, so a walk still lands on exactly this value.
FavoriteBook::const_iterator FavoriteBook::end() const
{
    const_iterator past;
    past.data_ = data_.get();
    past.at_ = data_->front.size() + data_->layout->keys.size();
    return past;
}

QStringList FavoriteBook::toList() const
{
    QStringList keys;
    keys.reserve(size());
    for (const QString& key : *this)
        keys.append(key);
    return keys;
}

// The size check comes first because std::equal gets no end for the other book and would walk past
// it.
bool FavoriteBook::operator==(const FavoriteBook& other) const
{
    return isSameBook(other) || (size() == other.size() && std::equal(begin(), end(), other.begin()));
}

// --- making ---

std::shared_ptr<const FavoriteBook::Layout> FavoriteBook::layoutOf(QStringList keys)
{
    // The keys must be distinct already: a repeated one would keep only its last position in the
    // hash.
    auto layout = std::make_shared<Layout>();
    layout->positions.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        layout->positions.insert(keys.at(i), i);
    layout->keys = std::move(keys);
    return layout;
}

FavoriteBook FavoriteBook::laidOut(std::shared_ptr<const Layout> layout)
{
    auto data = std::make_shared<Data>();
    data->size = layout->keys.size();
    // Written while `layout` still holds the keys; the next line moves it away.
    data->json = favoriteBookJsonOf(layout->keys);
    data->layout = std::move(layout);
    data->serial = favoriteBookSerial();
    return FavoriteBook(std::shared_ptr<const Data>(std::move(data)));
}

// Default books share one data block, so they are the same book to isSameBook, and making one
// allocates nothing after the first.
FavoriteBook::FavoriteBook()
{
    static const std::shared_ptr<const Data> empty = [] {
        auto data = std::make_shared<Data>();
        data->layout = std::make_shared<const Layout>();
        data->json = QByteArrayLiteral("[]");
        data->serial = favoriteBookSerial();
        return std::shared_ptr<const Data>(std::move(data));
    }();
    data_ = empty;
}

// A key that was removed stays in the layout's hash, so a hit counts only when its position is not
// hidden.
qsizetype FavoriteBook::shownPosition(const QString& key) const
{
    const Data& data = *data_;
    const auto found = data.layout->positions.constFind(key);
    if (found == data.layout->positions.cend()) return -1;
    const qsizetype position = *found;
    return std::binary_search(data.hidden.cbegin(), data.hidden.cend(), position) ? -1 : position;
}

bool FavoriteBook::contains(const QString& key) const
{
    const Data& data = *data_;
    if (!data.frontKeys.isEmpty() && data.frontKeys.contains(key)) return true;
    return !data.layout->positions.isEmpty() && shownPosition(key) >= 0;
}

FavoriteBook FavoriteBook::derived(QStringList front, QSet<QString> frontKeys, QList<qsizetype> hidden, Step step,
                                   QByteArray json) const
{
    auto data = std::make_shared<Data>();
    // Set before any walk below, because toList reserves by size().
    data->size = step.added ? size() + 1 : size() - 1;
    data->serial = favoriteBookSerial();
    data->madeFrom = data_->serial;
    data->layout = data_->layout;
    data->front = std::move(front);
    data->frontKeys = std::move(frontKeys);
    data->hidden = std::move(hidden);
    if (data->front.size() + data->hidden.size() > maxOverlay) {
        // A long run of changes is laid out anew, so lookups and walks stay as quick as at first.
        QStringList keys = FavoriteBook(data).toList();
        data->front.clear();
        data->frontKeys.clear();
        data->hidden.clear();
        data->layout = layoutOf(std::move(keys));
    }
    // An empty `json` means the caller had no cheap way to edit the text. The keys are then walked
    // in the new book's final shape, after any new layout.
    data->json = json.isEmpty() ? favoriteBookJsonOf(FavoriteBook(data)) : std::move(json);
    data->step = std::move(step);
    return FavoriteBook(std::shared_ptr<const Data>(std::move(data)));
}

// A key removed earlier and starred again goes to the front while its old layout position stays
// hidden, so it is still shown once.
FavoriteBook FavoriteBook::add(const QString& key) const
{
    if (contains(key)) return *this;
    QStringList front;
    front.reserve(data_->front.size() + 1);
    front.append(key);
    front.append(data_->front);
    QSet<QString> frontKeys = data_->frontKeys;
    frontKeys.insert(key);
    // The new key's text before the others', which are this book's text as it stands.
    const QByteArray& before = data_->json;
    QByteArray json;
    const QByteArray text = favoriteKeyJson(key);
    // Room for the new key plus a bracket and a comma. Adding "b" to ["a"] writes [ and "b", then
    // a comma, then the old text without its opening bracket: ["b","a"].
    json.reserve(before.size() + text.size() + 2);
    json.append('[').append(text);
    if (isEmpty())
        json.append(']');
    else
        json.append(',').append(QByteArrayView(before).sliced(1));
    return derived(std::move(front), std::move(frontKeys), data_->hidden, Step{true, 0, key}, std::move(json));
}

FavoriteBook FavoriteBook::remove(const QString& key) const
{
    QStringList front = data_->front;
    QSet<QString> frontKeys = data_->frontKeys;
    QList<qsizetype> hidden = data_->hidden;
    qsizetype position = -1;
    if (frontKeys.remove(key)) {
        position = front.indexOf(key);
        front.removeAt(position);
    } else {
        const qsizetype laidAt = shownPosition(key);
        if (laidAt < 0) return *this;
        // `hidden` is sorted, so the distance to this point is the number of hidden keys before
        // the removed one. With 2 front keys, hidden {1, 3} and layout position 5, the shown
        // position is 2 + 5 - 2 = 5. It is worked out before the insert, which invalidates `at`.
        const auto at = std::lower_bound(hidden.begin(), hidden.end(), laidAt);
        position = front.size() + laidAt - (at - hidden.begin());
        hidden.insert(at, laidAt);
    }
    // The newest key, as a star undone removes it, is cut from the front of the text; any other
    // key writes the list anew.
    QByteArray json;
    if (position == 0) {
        // `cut` is the index just after the first key: for ["b","a"] it is 4, the comma, and the
        // rest from 5 on gets a new opening bracket, giving ["a"].
        const qsizetype cut = 1 + favoriteKeyJson(key).size();
        json = size() == 1 ? QByteArrayLiteral("[]") : '[' + data_->json.sliced(cut + 1);
    }
    return derived(std::move(front), std::move(frontKeys), std::move(hidden), Step{false, position, key},
                   std::move(json));
}

// Only a direct descendant matches. The step holds even when that change laid the keys out anew,
// since its position is among the shown keys.
std::optional<FavoriteBook::Step> FavoriteBook::stepFrom(const FavoriteBook& earlier) const
{
    if (data_->madeFrom == 0 || data_->madeFrom != earlier.data_->serial) return std::nullopt;
    return data_->step;
}

// --- JSON ---

void FavoriteBook::writeJson(JsonTextWriter& out) const
{
    out.raw(std::string_view(data_->json.constData(), size_t(data_->json.size())));
}

QByteArray FavoriteBook::toJson() const
{
    return data_->json;
}

FavoriteBook FavoriteBook::fromJson(const simdjson::dom::element& value)
{
    simdjson::dom::array items;
    if (value.get_array().get(items)) return {};
    QStringList keys;
    // Serves as the filter for repeats, where the first occurrence wins, and then becomes the
    // layout's own index, so no second pass is needed.
    QHash<QString, qsizetype> positions;
    for (const simdjson::dom::element item : items) {
        std::string_view text;
        if (item.get_string().get(text) || text.empty()) continue;
        QString key = decodeUtf8(text);
        if (positions.contains(key)) continue;
        positions.insert(key, keys.size());
        keys.append(std::move(key));
    }
    if (keys.isEmpty()) return {};
    auto layout = std::make_shared<Layout>();
    layout->keys = std::move(keys);
    layout->positions = std::move(positions);
    return laidOut(std::move(layout));
}
