#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class JsonTextWriter;
namespace simdjson::dom {
class element;
}

// The keys the user starred, newest first, each once. Immutable and cheap to copy; `contains`
// answers at once however many keys there are, and a toggle costs about a copy of the key list,
// not a new lookup table of thousands of keys.
class FavoriteBook {
public:
    FavoriteBook();

    const QStringList& keys() const { return data_->keys; }
    bool isEmpty() const { return data_->keys.isEmpty(); }
    qsizetype size() const { return data_->keys.size(); }
    bool contains(const QString& key) const;

    // A new key goes to the front; a present one keeps its place (this book).
    FavoriteBook add(const QString& key) const;
    // This book when the key is absent.
    FavoriteBook remove(const QString& key) const;
    FavoriteBook toggle(const QString& key) const { return contains(key) ? remove(key) : add(key); }

    // The list of keys.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Anything but a list is the empty book; items other than non-empty texts and repeats are
    // dropped.
    static FavoriteBook fromJson(const simdjson::dom::element& value);

    bool operator==(const FavoriteBook& other) const { return keys() == other.keys(); }

    // At most this many keys are told apart from the shared lookup table by the small sets of
    // added and removed keys; the next change builds a new table.
    static constexpr qsizetype maxOverlay = 64;

private:
    struct Data {
        QStringList keys;
        // Every key of `keys` is in `added`, or in `table` and not in `removed`: books made by
        // a toggle share the table of the book they came from.
        std::shared_ptr<const QSet<QString>> table;
        QSet<QString> added;
        QSet<QString> removed;
        // The JSON text, known when made from a neighbour's; otherwise written when asked for.
        QByteArray json;
    };
    explicit FavoriteBook(QStringList keys);
    FavoriteBook(QStringList keys, QSet<QString> table);
    explicit FavoriteBook(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    // A book of `keys` sharing this book's table, with the overlay sets given.
    FavoriteBook derived(QStringList keys, QSet<QString> added, QSet<QString> removed, QByteArray json) const;

    std::shared_ptr<const Data> data_;
};
