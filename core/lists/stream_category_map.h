#pragma once

#include "core/lists/stream_id_map.h"

#include <QStringList>

// Stream id -> category name. A panel has a few hundred categories for hundreds of thousands of
// streams, so each name is kept once and the streams hold its index.
class StreamCategoryMap {
public:
    StreamCategoryMap() = default;
    StreamCategoryMap(std::initializer_list<std::pair<QString, QString>> items)
    {
        for (const auto& [id, name] : items)
            insert(QStringView(id), name);
        freeze();
    }

    // Names are added to the table on first use.
    void insert(QStringView id, const QString& name) { m_ids.insert(id, indexOf(name)); }
    void insert(std::string_view id, const QString& name) { m_ids.insert(id, indexOf(name)); }
    void insert(qint64 id, const QString& name) { m_ids.insert(id, indexOf(name)); }
    // `index` is a position in `names`, given when the table was set up front.
    void insertIndex(std::string_view id, quint32 index) { m_ids.insert(id, index); }
    void setNames(QStringList names)
    {
        m_names = std::move(names);
        m_nameIndex.clear();
        for (qsizetype i = 0; i < m_names.size(); ++i)
            m_nameIndex.insert(m_names[i], quint32(i));
    }

    void freeze() { m_ids.freeze(); }

    std::optional<QString> value(QStringView id) const
    {
        const std::optional<quint32> index = m_ids.value(id);
        if (!index) return std::nullopt;
        return m_names.at(*index);
    }
    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }

    const QStringList& names() const { return m_names; }
    const StreamIdMap<quint32>& ids() const { return m_ids; }

    // Same ids with the same names (whatever the tables' order).
    bool operator==(const StreamCategoryMap& other) const
    {
        StreamCategoryMap a = *this, b = other;
        a.freeze();
        b.freeze();
        if (a.m_ids.texts().size() != b.m_ids.texts().size() ||
            a.m_ids.numbers().size() != b.m_ids.numbers().size())
            return false;
        for (auto it = a.m_ids.texts().cbegin(); it != a.m_ids.texts().cend(); ++it) {
            if (b.value(it.key()) != a.m_names.at(*it)) return false;
        }
        for (size_t i = 0; i < a.m_ids.numbers().size(); ++i) {
            const auto& x = a.m_ids.numbers()[i];
            const auto& y = b.m_ids.numbers()[i];
            if (x.id != y.id || a.m_names.at(x.value) != b.m_names.at(y.value)) return false;
        }
        return true;
    }

private:
    quint32 indexOf(const QString& name)
    {
        const auto it = m_nameIndex.constFind(name);
        if (it != m_nameIndex.cend()) return *it;
        const auto index = quint32(m_names.size());
        m_names.append(name);
        m_nameIndex.insert(name, index);
        return index;
    }

    QStringList m_names;
    QHash<QString, quint32> m_nameIndex;
    StreamIdMap<quint32> m_ids;
};
