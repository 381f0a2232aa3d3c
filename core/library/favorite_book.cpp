#include "core/library/favorite_book.h"

#include "core/library/library_json.h"

#include <simdjson.h>

namespace {

QByteArray favoriteBookJsonOf(const QStringList& keys)
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        out.raw('[');
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i) out.raw(',');
            out.string(QStringView(keys.at(i)));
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

} // namespace

FavoriteBook::FavoriteBook()
{
    static const std::shared_ptr<const Data> empty = [] {
        auto data = std::make_shared<Data>();
        data->table = std::make_shared<const QSet<QString>>();
        data->json = QByteArrayLiteral("[]");
        return std::shared_ptr<const Data>(std::move(data));
    }();
    data_ = empty;
}

FavoriteBook::FavoriteBook(QStringList keys) : FavoriteBook(keys, QSet<QString>(keys.cbegin(), keys.cend())) {}

FavoriteBook::FavoriteBook(QStringList keys, QSet<QString> table)
{
    auto data = std::make_shared<Data>();
    data->table = std::make_shared<const QSet<QString>>(std::move(table));
    data->json = favoriteBookJsonOf(keys);
    data->keys = std::move(keys);
    data_ = std::move(data);
}

bool FavoriteBook::contains(const QString& key) const
{
    const Data& data = *data_;
    if (!data.added.isEmpty() && data.added.contains(key)) return true;
    if (!data.table->contains(key)) return false;
    return data.removed.isEmpty() || !data.removed.contains(key);
}

FavoriteBook FavoriteBook::derived(QStringList keys, QSet<QString> added, QSet<QString> removed,
                                   QByteArray json) const
{
    auto data = std::make_shared<Data>();
    if (added.size() + removed.size() > maxOverlay) {
        // A long run of changes gets a table of its own, so a lookup stays one or two probes.
        data->table = std::make_shared<const QSet<QString>>(keys.cbegin(), keys.cend());
    } else {
        data->table = data_->table;
        data->added = std::move(added);
        data->removed = std::move(removed);
    }
    data->json = json.isEmpty() ? favoriteBookJsonOf(keys) : std::move(json);
    data->keys = std::move(keys);
    return FavoriteBook(std::shared_ptr<const Data>(std::move(data)));
}

FavoriteBook FavoriteBook::add(const QString& key) const
{
    if (contains(key)) return *this;
    QStringList keys;
    keys.reserve(size() + 1);
    keys.append(key);
    keys.append(data_->keys);
    QSet<QString> added = data_->added;
    QSet<QString> removed = data_->removed;
    if (!removed.remove(key)) added.insert(key);
    // The new key's text before the others', which are this book's text as it stands.
    const QByteArray& before = data_->json;
    QByteArray json;
    const QByteArray text = favoriteKeyJson(key);
    json.reserve(before.size() + text.size() + 2);
    json.append('[').append(text);
    if (isEmpty())
        json.append(']');
    else
        json.append(',').append(QByteArrayView(before).sliced(1));
    return derived(std::move(keys), std::move(added), std::move(removed), std::move(json));
}

FavoriteBook FavoriteBook::remove(const QString& key) const
{
    if (!contains(key)) return *this;
    QStringList keys = data_->keys;
    const qsizetype at = keys.indexOf(key);
    keys.removeAt(at);
    QSet<QString> added = data_->added;
    QSet<QString> removed = data_->removed;
    if (!added.remove(key)) removed.insert(key);
    // The newest key, as a toggle back removes it, is cut from the front of the text; any other
    // key writes the list anew.
    QByteArray json;
    if (at == 0) {
        const qsizetype cut = 1 + favoriteKeyJson(key).size();
        json = keys.isEmpty() ? QByteArrayLiteral("[]") : '[' + data_->json.sliced(cut + 1);
    }
    return derived(std::move(keys), std::move(added), std::move(removed), std::move(json));
}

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
    QSet<QString> seen;
    for (const simdjson::dom::element item : items) {
        std::string_view text;
        if (item.get_string().get(text) || text.empty()) continue;
        QString key = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (seen.contains(key)) continue;
        seen.insert(key);
        keys.append(std::move(key));
    }
    return keys.isEmpty() ? FavoriteBook() : FavoriteBook(std::move(keys), std::move(seen));
}
