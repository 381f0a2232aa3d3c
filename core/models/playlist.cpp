/*
 * Takes over the parts of a parsed playlist and derives a missing catalog from them on demand.
 */
#include "core/models/playlist.h"

Playlist::Playlist(QList<ChannelPtr> channels, qint64 omitted, QStringList epgUrls,
                   QMap<QString, QString> attributes, QStringList categoryOrder,
                   std::shared_ptr<const Catalog> catalog)
    : m_channels(std::move(channels)), m_omitted(omitted), m_epgUrls(std::move(epgUrls)),
      m_attributes(std::move(attributes)), m_categoryOrder(std::move(categoryOrder)),
      m_catalog(std::move(catalog))
{
}

std::shared_ptr<const Catalog> Playlist::catalogPtr() const
{
    // Concurrent first callers wait here until the build ends; a build that throws leaves the flag
    // unset, so the next call tries again.
    std::call_once(m_catalogOnce, [this] {
        if (!m_catalog)
            m_catalog = std::make_shared<const Catalog>(Catalog::fromChannels(m_channels, m_categoryOrder));
    });
    return m_catalog;
}
