#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class JsonTextWriter;

// One playlist as the phone sees it: an M3U link (with an optional guide link) or an Xtream
// Codes account.
struct TvListEntry {
    std::optional<QString> id; // the source's id; none in an entry the phone sends to add
    QString name;              // trimmed, possibly empty
    QString kind;              // "m3u" or "xtream"; anything else is invalid
    std::optional<QString> url;
    std::optional<QString> epg;
    std::optional<QString> server;
    std::optional<QString> username; // as sent, never trimmed
    std::optional<QString> password; // as sent, never trimmed
    bool active = false;             // the selected source

    bool isXtream() const { return kind == QLatin1String("xtream"); }
    TvListEntry copyWith(const QString& newName) const
    {
        TvListEntry copy = *this;
        copy.name = newName;
        return copy;
    }

    // Throws TvListsFormatError ("<key> no es texto") for a member that is neither text nor null.
    static TvListEntry fromJson(const QJsonObject& object);
    QByteArray toJson(bool withId = true) const;
    void writeJson(JsonTextWriter& out, bool withId) const;

    // "invalid" when the entry cannot become a playlist, none when it can.
    std::optional<QString> problem() const;
    // The link as the add-playlist form takes it, or none when that form would refuse it.
    static std::optional<QString> normalizeUrl(const QString& text);
};
