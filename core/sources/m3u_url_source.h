#pragma once

#include "core/sources/playlist_source.h"

#include <optional>

// An M3U link, with an optional guide link and the answers to the two panel offers.
class M3uUrlSource final : public PlaylistSource {
public:
    M3uUrlSource(QString id, QString name, QString url, std::optional<QString> epgUrl = std::nullopt,
                 bool keepBasicList = false, std::optional<bool> panelGuide = std::nullopt);

    const QString& url() const { return m_url; }
    // As stored, not trimmed.
    const std::optional<QString>& epgUrl() const { return m_epgUrl; }
    bool keepBasicList() const { return m_keepBasicList; }
    // Absent until the user answered the panel-guide offer.
    std::optional<bool> panelGuide() const { return m_panelGuide; }

    QUrl playlistUri() const override;
    // The user's guide link when valid; else the playlist's valid declared guides; else the
    // panel's guide when the user chose it.
    QList<QUrl> guideUris(const Playlist& playlist) const override;
    bool usesPanelGuide(const Playlist& playlist) const;

    std::optional<QUrl> completeListUri() const;
    bool offersCompleteList() const;
    std::optional<QUrl> panelGuideUri() const;
    bool offersPanelGuide() const;

    M3uUrlSource withCompleteList() const;
    M3uUrlSource keepingBasicList() const;
    M3uUrlSource withPanelGuide(bool choice) const;

protected:
    QString type() const override { return QStringLiteral("m3u"); }
    Members extraMembers() const override;

private:
    bool hasCustomGuide() const;
    QList<QUrl> declaredGuideUris(const Playlist& playlist) const;

    QString m_url;
    std::optional<QString> m_epgUrl;
    bool m_keepBasicList;
    std::optional<bool> m_panelGuide;
};
