#pragma once

#include "core/tv_lists/tv_list_entry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The plaintexts inside the sealed envelopes. Each JSON form writes its keys in a fixed order,
// which the phone page relies on; `fromJson` throws TvListsFormatError.

// One operation of a change set: "add", "rename", "edit" or "delete".
struct TvListsOp {
    QString op; // empty when missing or not a text
    std::optional<QString> id;
    std::optional<QString> name; // trimmed
    std::optional<TvListEntry> list;

    static TvListsOp fromJson(const QJsonObject& object);
    QByteArray toJson() const;
    void writeJson(JsonTextWriter& out) const;
};

// The phone's message: a change-set id of 8 lower-case hexadecimal digits and 1 to 10 ops.
struct TvListsChanges {
    static constexpr qsizetype maxOps = 10;

    QString cid;
    QList<TvListsOp> ops;

    static TvListsChanges fromJson(const QJsonObject& object);
    QByteArray toJson() const;
};

// The television's playlists as the phone is shown them.
struct TvListsState {
    qint64 rev = 1;
    QList<TvListEntry> lists;
    QStringList caps = defaultCaps();
    int maxLists = 0; // 0: no limit

    static QStringList defaultCaps();
    QByteArray toJson() const;
};

// The outcome of one op: ok with the affected or new playlist's id, or a result code
// ("invalid", "unsupported", "not_found", "load_failed", "failed").
struct TvListsOpResult {
    bool ok = false;
    std::optional<QString> id;
    QString error;

    static TvListsOpResult succeeded(std::optional<QString> id) { return {true, std::move(id), {}}; }
    static TvListsOpResult failed(QString code) { return {false, std::nullopt, std::move(code)}; }
    bool operator==(const TvListsOpResult&) const = default;
    void writeJson(JsonTextWriter& out) const;
};

// The television's answer to one change set.
struct TvListsResult {
    QString cid; // empty for an envelope that could not be read
    qint64 rev = 1;
    QList<TvListsOpResult> results;

    static TvListsResult unreadable(qint64 rev);
    QByteArray toJson() const;
};
