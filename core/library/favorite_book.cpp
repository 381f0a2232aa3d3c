#include "core/library/favorite_book.h"

#include "core/library/library_json.h"

#include <simdjson.h>

FavoriteBook::FavoriteBook()
{
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    data_ = empty;
}

FavoriteBook::FavoriteBook(QStringList keys)
{
    auto data = std::make_shared<Data>();
    data->set = QSet<QString>(keys.cbegin(), keys.cend());
    data->keys = std::move(keys);
    data_ = std::move(data);
}

FavoriteBook FavoriteBook::add(const QString& key) const
{
    if (contains(key)) return *this;
    QStringList keys;
    keys.reserve(size() + 1);
    keys.append(key);
    keys.append(data_->keys);
    return FavoriteBook(std::move(keys));
}

FavoriteBook FavoriteBook::remove(const QString& key) const
{
    if (!contains(key)) return *this;
    QStringList keys = data_->keys;
    keys.removeOne(key);
    return FavoriteBook(std::move(keys));
}

void FavoriteBook::writeJson(JsonTextWriter& out) const
{
    out.raw('[');
    for (qsizetype i = 0; i < data_->keys.size(); ++i) {
        if (i) out.raw(',');
        out.string(QStringView(data_->keys.at(i)));
    }
    out.raw(']');
}

QByteArray FavoriteBook::toJson() const
{
    return libraryJsonOf(*this);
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
    return keys.isEmpty() ? FavoriteBook() : FavoriteBook(std::move(keys));
}
