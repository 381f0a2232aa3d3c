#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Text values under text keys, kept in the order the keys were first set. Copies are cheap
// (implicitly shared), so a snapshot can be handed to a worker thread.
class StringMap {
public:
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return values_.contains(key); }
    // A new key goes last; an existing key keeps its place.
    void insert(const QString& key, const QString& value);
    // True when the key was present.
    bool remove(const QString& key);

    const QList<QString>& keys() const { return keys_; }
    qsizetype size() const { return keys_.size(); }
    bool isEmpty() const { return keys_.isEmpty(); }

    // One compact JSON object in key order, as UTF-8 without a byte-order mark.
    QByteArray toJson() const;
    // The text members of a JSON object (other value kinds are ignored), or none when the text
    // holds another kind of JSON value. Throws IoError when the bytes are not UTF-8 or not JSON.
    static std::optional<StringMap> fromJson(const QByteArray& bytes);

    friend bool operator==(const StringMap& a, const StringMap& b)
    {
        return a.keys_ == b.keys_ && a.values_ == b.values_;
    }

private:
    QList<QString> keys_;
    QHash<QString, QString> values_;
};
