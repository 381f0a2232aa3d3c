#pragma once

#include "core/models/catalog.h"
#include "core/models/channel.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class Playlist;
using PlaylistPtr = std::shared_ptr<const Playlist>;

// A parsed playlist. Immutable; the catalog is built on the first call of catalog(), from
// whichever thread comes first, and then kept.
class Playlist {
public:
    // A playlist read back with its catalog passes it as `catalog`, and nothing is built.
    explicit Playlist(QList<ChannelPtr> channels, qint64 omitted = 0, QStringList epgUrls = {},
                      QMap<QString, QString> attributes = {}, QStringList categoryOrder = {},
                      std::shared_ptr<const Catalog> catalog = nullptr);

    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    // Every entry in file order.
    const QList<ChannelPtr>& channels() const { return m_channels; }
    // Entries left out because the parser's entry cap was reached.
    qint64 omitted() const { return m_omitted; }
    // Guide URLs declared by the header line.
    const QStringList& epgUrls() const { return m_epgUrls; }
    // Attributes of the header line.
    const QMap<QString, QString>& attributes() const { return m_attributes; }
    // Preferred order of category names; may be empty.
    const QStringList& categoryOrder() const { return m_categoryOrder; }

    const Catalog& catalog() const { return *catalogPtr(); }
    std::shared_ptr<const Catalog> catalogPtr() const;

private:
    QList<ChannelPtr> m_channels;
    qint64 m_omitted;
    QStringList m_epgUrls;
    QMap<QString, QString> m_attributes;
    QStringList m_categoryOrder;
    mutable std::once_flag m_catalogOnce;
    mutable std::shared_ptr<const Catalog> m_catalog;
};
