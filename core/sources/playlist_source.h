#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <utility>

class Playlist;
class PlaylistSource;
using PlaylistSourcePtr = std::shared_ptr<const PlaylistSource>;

// A stored source record that cannot be read (unknown type, missing or mistyped value).
class SourceFormatException : public std::runtime_error {
public:
    explicit SourceFormatException(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// What the user added: an M3U link or a panel account. Immutable; a change builds a new source
// with the same id.
class PlaylistSource {
public:
    virtual ~PlaylistSource() = default;

    // Sources made by the program get randomHex(8); a stored record may hold any text.
    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }

    // The stored record: compact JSON object text with its keys in their fixed order.
    QByteArray toJson() const;
    // The same record as an object (key order lost), for comparing records.
    QJsonObject toJsonObject() const;

    // Throws SourceFormatException.
    static PlaylistSourcePtr fromJson(const QJsonObject& record);

    // The URI to download (may be invalid for a stored address that does not parse).
    virtual QUrl playlistUri() const = 0;
    virtual QList<QUrl> guideUris(const Playlist& playlist) const = 0;

protected:
    using Members = QList<std::pair<QString, QJsonValue>>;

    PlaylistSource(QString id, QString name) : m_id(std::move(id)), m_name(std::move(name)) {}
    PlaylistSource(const PlaylistSource&) = default;
    PlaylistSource& operator=(const PlaylistSource&) = default;

    // Every member of the record after "type", "id" and "name", in order.
    virtual QString type() const = 0;
    virtual Members extraMembers() const = 0;

private:
    QString m_id;
    QString m_name;
};

// The JSON list of the records, in order (the "sources" setting).
QByteArray encodeSourceList(const QList<PlaylistSourcePtr>& sources);
