#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <iterator>
#include <memory>
#include <optional>

class JsonTextWriter;
namespace simdjson::dom {
class element;
}

// The keys the user starred, newest first, each once. Immutable and cheap to copy; `contains`
// answers at once however many keys there are. A toggle costs about the few keys changed since
// the book was last laid out anew, not a copy of thousands: the keys are a shared list with a
// small set of newer keys in front and a small set of positions hidden, and the keys are read
// through iterators, never copied out.
class FavoriteBook {
    struct Data;

public:
    // One key added (always at the front) or removed, at its position among the keys.
    struct Step {
        bool added = false;
        qsizetype position = 0;
        QString key;
    };

    // The keys in order, newest first.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = const QString*;
        using reference = const QString&;

        const_iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        friend class FavoriteBook;
        const_iterator(const Data* data, qsizetype at);
        void skipHidden();

        const Data* data_ = nullptr;
        qsizetype at_ = 0;   // in the front keys, then (past them) in the shared list
        qsizetype skip_ = 0; // the next hidden position not passed yet
    };

    FavoriteBook();

    const_iterator begin() const { return const_iterator(data_.get(), 0); }
    const_iterator end() const;
    bool isEmpty() const { return size() == 0; }
    qsizetype size() const { return data_->size; }
    bool contains(const QString& key) const;
    // A copy of the keys: for a few keys, or tests.
    QStringList toList() const;

    // A new key goes to the front; a present one keeps its place (this book).
    FavoriteBook add(const QString& key) const;
    // This book when the key is absent.
    FavoriteBook remove(const QString& key) const;
    FavoriteBook toggle(const QString& key) const { return contains(key) ? remove(key) : add(key); }

    // The same book, not only the same keys: the one a holder kept is still current.
    bool isSameBook(const FavoriteBook& other) const { return data_ == other.data_; }
    // The one key by which this book differs from `earlier`, when it was made from that very book
    // by one add or remove; none otherwise (the caller walks the keys).
    std::optional<Step> stepFrom(const FavoriteBook& earlier) const;

    // The list of keys.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJson() const;
    // Anything but a list is the empty book; items other than non-empty texts and repeats are
    // dropped.
    static FavoriteBook fromJson(const simdjson::dom::element& value);

    bool operator==(const FavoriteBook& other) const;

    // At most this many keys are kept apart from the shared list, as newer keys in front or as
    // hidden positions; the next change lays the keys out anew.
    static constexpr qsizetype maxOverlay = 64;

private:
    // Keys laid out once, with each one's position: shared by the books made from it by toggles.
    struct Layout {
        QStringList keys;
        QHash<QString, qsizetype> positions;
    };
    // The keys are `front`, then the layout's keys but those at the `hidden` positions. A key of
    // `front` is absent from the layout, or hidden there.
    struct Data {
        std::shared_ptr<const Layout> layout;
        QStringList front;          // newest first
        QSet<QString> frontKeys;    // the same keys, for contains
        QList<qsizetype> hidden;    // sorted
        qsizetype size = 0;
        QByteArray json;            // the JSON text, always written
        quint64 serial = 0;         // tells books apart for stepFrom
        quint64 madeFrom = 0;       // the serial of the book `step` was made from; 0: none
        std::optional<Step> step;
    };

    explicit FavoriteBook(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    static std::shared_ptr<const Layout> layoutOf(QStringList keys);
    static FavoriteBook laidOut(std::shared_ptr<const Layout> layout);
    // The layout's position of a shown key of the layout, or -1.
    qsizetype shownPosition(const QString& key) const;
    // A book of this one's layout with `front` and `hidden`, made by `step`; laid out anew when
    // the overlay grew past maxOverlay.
    FavoriteBook derived(QStringList front, QSet<QString> frontKeys, QList<qsizetype> hidden, Step step,
                         QByteArray json) const;

    std::shared_ptr<const Data> data_;
};
