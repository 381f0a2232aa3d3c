#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A map from texts that keeps the order in which keys were first inserted: the user's edits are
// stored and shown in the order they were made. Assigning to an existing key keeps its place.
// Both halves are implicitly shared, so copying a map costs nothing until one copy changes.
template <class Value> class OrderedTextMap {
public:
    using Item = std::pair<QString, Value>;

    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(const QString& key) const { return m_index.contains(key); }
    // The value under the key, or null; valid until the map changes.
    const Value* find(const QString& key) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_items[found.value()].second;
    }
    const QList<Item>& items() const { return m_items; }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

    void insert(const QString& key, Value value)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_items[found.value()].second = std::move(value);
            return;
        }
        m_index.insert(key, m_items.size());
        m_items.append(Item(key, std::move(value)));
    }
    // Whether the key was there.
    bool remove(const QString& key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.cend()) return false;
        const qsizetype at = found.value();
        m_index.erase(found);
        m_items.removeAt(at);
        for (qsizetype i = at; i < m_items.size(); ++i)
            m_index[m_items[i].first] = i;
        return true;
    }

    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b)
    {
        return a.m_items == b.m_items;
    }
    friend bool operator!=(const OrderedTextMap& a, const OrderedTextMap& b) { return !(a == b); }

private:
    QList<Item> m_items;
    QHash<QString, qsizetype> m_index;
};

// A set of texts in insertion order.
class OrderedTextSet {
public:
    qsizetype size() const { return m_map.size(); }
    bool isEmpty() const { return m_map.isEmpty(); }
    bool contains(const QString& key) const { return m_map.contains(key); }
    void insert(const QString& key)
    {
        if (!m_map.contains(key)) m_map.insert(key, Unit{});
    }
    bool remove(const QString& key) { return m_map.remove(key); }
    // The members in insertion order.
    QList<QString> values() const
    {
        QList<QString> out;
        out.reserve(m_map.size());
        for (const auto& item : m_map)
            out.append(item.first);
        return out;
    }

    friend bool operator==(const OrderedTextSet& a, const OrderedTextSet& b) { return a.m_map == b.m_map; }
    friend bool operator!=(const OrderedTextSet& a, const OrderedTextSet& b) { return !(a == b); }

private:
    struct Unit {
        friend bool operator==(Unit, Unit) { return true; }
    };
    OrderedTextMap<Unit> m_map;
};
