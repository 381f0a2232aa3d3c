#pragma once

#include "core/models/channel.h"
#include "core/models/playlist_binary_format.h"

#include <QIODevice>

#include <iterator>
#include <memory>
#include <optional>

// Reads only the entries of a snapshot, one at a time, without building a catalog: for
// rewriting a snapshot entry by entry. One thread at a time; meant to be consumed once.
class PlaylistBinaryScanner {
public:
    // A scanner placed at the first entry, or nothing when the file is not a readable snapshot.
    // The device must stay open and untouched by others while the scanner is used.
    static std::optional<PlaylistBinaryScanner> open(QIODevice& file);

    // Number of entries in the snapshot.
    qint64 count() const { return qint64(m_count); }

    // The next entry, or null after the last one. Raises PlaylistBinaryFormatError when the
    // records are damaged.
    ChannelPtr next();

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ChannelPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const ChannelPtr*;
        using reference = const ChannelPtr&;

        Iterator() = default;
        explicit Iterator(PlaylistBinaryScanner* scanner) : m_scanner(scanner), m_current(scanner->next()) {}
        const ChannelPtr& operator*() const { return m_current; }
        Iterator& operator++()
        {
            m_current = m_scanner->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& other) const { return m_current == other.m_current; }

    private:
        PlaylistBinaryScanner* m_scanner = nullptr;
        ChannelPtr m_current;
    };

    // The remaining entries as a range (decoded as the loop asks for them).
    struct Channels {
        PlaylistBinaryScanner* scanner;
        Iterator begin() const { return Iterator(scanner); }
        Iterator end() const { return Iterator(); }
    };
    Channels channels() { return Channels{this}; }

private:
    explicit PlaylistBinaryScanner(OpenedPlaylistBinary opened);

    PlaylistBinaryIn m_in;
    EntryRecordReader m_records;
    quint64 m_count;
    quint64 m_read = 0;
};
