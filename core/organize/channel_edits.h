#pragma once

#include "core/organize/ordered_text_map.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The user's corrections to the organized live channels of one playlist: renamed, hidden, moved,
// split and merged channels, each named by its content key so a reloaded or reordered list
// keeps them. Immutable: every change makes a new value that shares the parts it left alone.
class ChannelEdits {
public:
    using TextMap = OrderedTextMap<QString>;
    // Content key → dimension name → category key.
    using MoveMap = OrderedTextMap<TextMap>;

    // Parts to replace in copyWith; absent parts stay.
    struct Parts {
        std::optional<TextMap> rename = std::nullopt;
        std::optional<OrderedTextSet> hide = std::nullopt;
        std::optional<MoveMap> move = std::nullopt;
        std::optional<OrderedTextSet> split = std::nullopt;
        std::optional<TextMap> merge = std::nullopt;
    };

    ChannelEdits() = default;

    // The stored text read back; anything unreadable (no text, not an object, "v" other than 1,
    // broken JSON) gives the empty value, and a part of the wrong type reads as empty.
    static ChannelEdits decode(const std::optional<QString>& text);
    // The stored form: compact JSON, members "v", "rename", "hide", "move", "split", "merge" in
    // that order and only when not empty; maps in their order, hide and split sorted.
    QByteArray toJson() const;
    QString encode() const { return QString::fromUtf8(toJson()); }

    const TextMap& rename() const { return m_rename; }
    const OrderedTextSet& hide() const { return m_hide; }
    const MoveMap& move() const { return m_move; }
    const OrderedTextSet& split() const { return m_split; }
    const TextMap& merge() const { return m_merge; }

    ChannelEdits copyWith(Parts parts) const;
    // A blank or absent name removes the key's rename; names are stored trimmed.
    ChannelEdits withRename(const QString& key, const std::optional<QString>& name) const;
    ChannelEdits withHidden(const QString& key, bool hidden) const;
    // An absent category key removes the dimension's move (and the key once it has none left).
    ChannelEdits withMove(const QString& key, const QString& dimension,
                          const std::optional<QString>& categoryKey) const;
    // A target equal to the key unmerges; any other target also cancels the key's split.
    ChannelEdits withMerge(const QString& key, const QString& target) const;
    // Every member key splits off and loses its merge; the others lose their names, the given
    // key gets the name.
    ChannelEdits withSeparated(const QString& key, const QList<QString>& keys,
                               const std::optional<QString>& name) const;
    // Every edit of the key goes; merges that target it stay.
    ChannelEdits withoutChannel(const QString& key) const;

    // Whether the key has an edit of its own (being a merge target does not count).
    bool touches(const QString& key) const;
    // Renames + hides + moved keys + splits + merges.
    qsizetype count() const;
    bool isEmpty() const;

    friend bool operator==(const ChannelEdits& a, const ChannelEdits& b);
    friend bool operator!=(const ChannelEdits& a, const ChannelEdits& b) { return !(a == b); }

private:
    TextMap m_rename;
    OrderedTextSet m_hide;
    MoveMap m_move;
    OrderedTextSet m_split;
    TextMap m_merge;
};
