/*
 * Works out which playlist and guide links an M3U source uses, and which panel offers are still
 * open to the user. The links are derived from the stored text on each call, with SourceValidation
 * doing the checking and rewriting. The methods that record an answer return a changed copy and
 * leave this object as it was.
 */
#include "m3u_url_source.h"

#include "core/models/playlist.h"
#include "core/models/text_rules.h"
#include "core/sources/source_validation.h"

M3uUrlSource::M3uUrlSource(QString id, QString name, QString url, std::optional<QString> epgUrl,
                           bool keepBasicList, std::optional<bool> panelGuide)
    : PlaylistSource(std::move(id), std::move(name)), m_url(std::move(url)), m_epgUrl(std::move(epgUrl)),
      m_keepBasicList(keepBasicList), m_panelGuide(panelGuide)
{
}

QUrl M3uUrlSource::playlistUri() const
{
    return QUrl(SourceValidation::normalizeUrl(m_url));
}

bool M3uUrlSource::hasCustomGuide() const
{
    // A blank or invalid link counts as no custom guide, so the playlist's own guides and the
    // panel's still get their turn.
    return m_epgUrl && !trimText(*m_epgUrl).isEmpty() && !SourceValidation::urlError(*m_epgUrl);
}

QList<QUrl> M3uUrlSource::declaredGuideUris(const Playlist& playlist) const
{
    if (hasCustomGuide()) return {QUrl(SourceValidation::normalizeUrl(*m_epgUrl))};
    QList<QUrl> uris;
    for (const QString& declared : playlist.epgUrls())
        if (!SourceValidation::urlError(declared))
            uris.append(QUrl(SourceValidation::normalizeUrl(declared)));
    return uris;
}

QList<QUrl> M3uUrlSource::guideUris(const Playlist& playlist) const
{
    QList<QUrl> declared = declaredGuideUris(playlist);
    if (!declared.isEmpty()) return declared;
    // An unanswered offer counts as no here, so the panel's guide is used only after an explicit
    // yes.
    if (m_panelGuide.value_or(false))
        if (const std::optional<QUrl> panel = panelGuideUri()) return {*panel};
    return {};
}

bool M3uUrlSource::usesPanelGuide(const Playlist& playlist) const
{
    // Must keep the same conditions as guideUris(): true exactly when that method falls through to
    // the panel's guide.
    return m_panelGuide.value_or(false) && panelGuideUri() && declaredGuideUris(playlist).isEmpty();
}

std::optional<QUrl> M3uUrlSource::completeListUri() const
{
    return SourceValidation::extendedM3uUri(playlistUri());
}

bool M3uUrlSource::offersCompleteList() const
{
    return !m_keepBasicList && completeListUri();
}

std::optional<QUrl> M3uUrlSource::panelGuideUri() const
{
    return SourceValidation::panelGuideUri(playlistUri());
}

bool M3uUrlSource::offersPanelGuide() const
{
    // Tests whether an answer exists, not what it was: a stored "no" closes the offer just as a
    // "yes" does.
    return !m_panelGuide && !hasCustomGuide() && panelGuideUri();
}

M3uUrlSource M3uUrlSource::withCompleteList() const
{
    const std::optional<QUrl> complete = completeListUri();
    if (!complete) return *this;
    M3uUrlSource copy = *this;
    // Stored fully encoded, so the text can be parsed again into the same link.
    copy.m_url = complete->toString(QUrl::FullyEncoded);
    copy.m_keepBasicList = false;
    return copy;
}

M3uUrlSource M3uUrlSource::keepingBasicList() const
{
    M3uUrlSource copy = *this;
    copy.m_keepBasicList = true;
    return copy;
}

M3uUrlSource M3uUrlSource::withPanelGuide(bool choice) const
{
    M3uUrlSource copy = *this;
    copy.m_panelGuide = choice;
    return copy;
}

PlaylistSource::Members M3uUrlSource::extraMembers() const
{
    Members members{{QStringLiteral("url"), m_url}};
    // Members at their default are left out, and fromJson() reads their absence as that default.
    // The guide link is written untrimmed, even when it is invalid.
    if (m_epgUrl && !trimText(*m_epgUrl).isEmpty()) members.append({QStringLiteral("epgUrl"), *m_epgUrl});
    if (m_keepBasicList) members.append({QStringLiteral("keepBasicList"), true});
    // A stored false is written too; leaving it out would make the offer appear again after
    // loading.
    if (m_panelGuide) members.append({QStringLiteral("panelGuide"), *m_panelGuide});
    return members;
}
