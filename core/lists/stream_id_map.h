#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Values by panel stream id (a text). A panel's lists hold hundreds of thousands of ids, almost
// all plain decimal integers, and the map is rebuilt on every categories fetch: those ids are
// kept as numbers in one sorted array (appending while filling, sorting once in freeze()), any
// other id (leading zeros, signs, letters) under its text. Either way an id finds exactly what
// was stored under the same text, and a later insert replaces an earlier one.
template <typename T> class StreamIdMap {
public:
    struct Entry {
        qint64 id;
        T value;
    };

    StreamIdMap() = default;
    StreamIdMap(std::initializer_list<std::pair<QString, T>> items)
    {
        for (const auto& [id, value] : items)
            insert(QStringView(id), value);
        freeze();
    }

    void insert(qint64 id, T value)
    {
        if (id >= 0 && id < maxPlain) {
            if (!m_numbers.empty() && id <= m_numbers.back().id) m_sorted = false;
            m_numbers.push_back({id, std::move(value)});
        } else {
            m_texts.insert(QString::number(id), std::move(value));
        }
    }
    void insert(QStringView id, T value)
    {
        if (const std::optional<qint64> number = plainInteger(id)) {
            insert(*number, std::move(value));
        } else {
            m_texts.insert(id.toString(), std::move(value));
        }
    }
    // `id` in UTF-8.
    void insert(std::string_view id, T value)
    {
        if (const std::optional<qint64> number = plainInteger(id)) {
            insert(*number, std::move(value));
        } else {
            m_texts.insert(QString::fromUtf8(id.data(), qsizetype(id.size())), std::move(value));
        }
    }

    // Sorts what was inserted and keeps the last value of each id. Call before sharing the
    // map between threads; lookups before it still answer, slowly.
    void freeze()
    {
        if (m_sorted) return;
        std::stable_sort(m_numbers.begin(), m_numbers.end(),
                         [](const Entry& a, const Entry& b) { return a.id < b.id; });
        // Of equal ids the last inserted sits last: keep it.
        auto out = m_numbers.begin();
        for (auto it = m_numbers.begin(); it != m_numbers.end(); ++it) {
            if (std::next(it) != m_numbers.end() && std::next(it)->id == it->id) continue;
            if (out != it) *out = std::move(*it);
            ++out;
        }
        m_numbers.erase(out, m_numbers.end());
        m_sorted = true;
    }

    std::optional<T> value(QStringView id) const
    {
        if (const std::optional<qint64> number = plainInteger(id)) return valueOf(*number);
        const auto it = m_texts.constFind(id.toString());
        if (it != m_texts.cend()) return *it;
        return std::nullopt;
    }

    qsizetype size() const
    {
        if (m_sorted) return qsizetype(m_numbers.size()) + m_texts.size();
        StreamIdMap copy = *this;
        copy.freeze();
        return copy.size();
    }
    bool isEmpty() const { return m_numbers.empty() && m_texts.isEmpty(); }

    // The entries under plain integer ids (in ascending order once frozen), and the others.
    const std::vector<Entry>& numbers() const { return m_numbers; }
    const QHash<QString, T>& texts() const { return m_texts; }

    bool operator==(const StreamIdMap& other) const
    {
        if (!m_sorted || !other.m_sorted) {
            StreamIdMap a = *this, b = other;
            a.freeze();
            b.freeze();
            return a == b;
        }
        return m_texts == other.m_texts &&
               std::equal(m_numbers.begin(), m_numbers.end(), other.m_numbers.begin(), other.m_numbers.end(),
                          [](const Entry& a, const Entry& b) { return a.id == b.id && a.value == b.value; });
    }

    // "0" or a decimal integer without leading zeros or sign, of at most 18 digits.
    static std::optional<qint64> plainInteger(QStringView text)
    {
        return plainInteger(text.size(), [&](qsizetype i) { return text[i].unicode(); });
    }
    static std::optional<qint64> plainInteger(std::string_view text)
    {
        return plainInteger(qsizetype(text.size()), [&](qsizetype i) { return char16_t(text[size_t(i)]); });
    }

private:
    static constexpr qint64 maxPlain = 1000000000000000000; // 10^18: 19 digits take the text path

    template <typename CharAt> static std::optional<qint64> plainInteger(qsizetype size, CharAt charAt)
    {
        if (size == 0 || size > 18) return std::nullopt;
        if (charAt(0) == u'0') return size == 1 ? std::optional<qint64>(0) : std::nullopt;
        qint64 number = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = charAt(i);
            if (c < u'0' || c > u'9') return std::nullopt;
            number = number * 10 + (c - u'0');
        }
        return number;
    }

    std::optional<T> valueOf(qint64 id) const
    {
        if (!m_sorted) {
            for (auto it = m_numbers.rbegin(); it != m_numbers.rend(); ++it) {
                if (it->id == id) return it->value;
            }
            return std::nullopt;
        }
        const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), id,
                                         [](const Entry& e, qint64 key) { return e.id < key; });
        if (it == m_numbers.end() || it->id != id) return std::nullopt;
        return it->value;
    }

    std::vector<Entry> m_numbers;
    bool m_sorted = true;
    QHash<QString, T> m_texts;
};
