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
// answers at once however many keys there are.
class FavoriteBook {
public:
    FavoriteBook();

    const QStringList& keys() const { return data_->keys; }
    bool isEmpty() const { return data_->keys.isEmpty(); }
    qsizetype size() const { return data_->keys.size(); }
    bool contains(const QString& key) const { return data_->set.contains(key); }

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

private:
    struct Data {
        QStringList keys;
        QSet<QString> set;
    };
    explicit FavoriteBook(QStringList keys);

    std::shared_ptr<const Data> data_;
};
