/*
 * Builds the player's audio and subtitle menu as one flat list, then turns that list into variant
 * maps for QML. trackMenuEntries decides the order, the notes for empty sections and which choice
 * is marked, making its rows through the two small builders. trackMenuEntriesForQml only converts,
 * so the rules stay in one place.
 */
#include "track_menu_entries.h"

#include <QVariantMap>

#include "app/l10n/app_localizations.h"

namespace {

// For the rows that are not choices: key and id stay unset, subtitle and marked stay false.
TrackMenuEntry trackMenuText(TrackMenuEntry::Kind kind, const QString& text)
{
    TrackMenuEntry entry;
    entry.kind = kind;
    entry.text = text;
    return entry;
}

TrackMenuEntry trackMenuChoice(const QString& key, const QString& text, std::optional<QString> id,
                               bool subtitle, bool marked)
{
    TrackMenuEntry entry;
    entry.kind = TrackMenuEntry::Kind::choice;
    entry.key = key;
    entry.text = text;
    entry.id = std::move(id);
    entry.subtitle = subtitle;
    entry.marked = marked;
    return entry;
}

QString trackMenuKindName(TrackMenuEntry::Kind kind)
{
    switch (kind) {
    case TrackMenuEntry::Kind::header:
        return QStringLiteral("header");
    case TrackMenuEntry::Kind::note:
        return QStringLiteral("note");
    case TrackMenuEntry::Kind::divider:
        return QStringLiteral("divider");
    case TrackMenuEntry::Kind::choice:
        return QStringLiteral("choice");
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace

QList<TrackMenuEntry> trackMenuEntries(const MediaTracks& tracks, const AppLocalizations& l10n)
{
    using Kind = TrackMenuEntry::Kind;
    QList<TrackMenuEntry> entries{trackMenuText(Kind::header, l10n.playerTracksAudioHeader())};
    if (tracks.audio.isEmpty()) entries.append(trackMenuText(Kind::note, l10n.playerTracksNoAudio()));
    // The key prefix keeps the two sections apart: an audio and a subtitle track that both have id
    // 2 become "audio-2" and "subtitle-2".
    for (const MediaTrack& track : tracks.audio)
        entries.append(trackMenuChoice(QStringLiteral("audio-") + track.id, track.label, track.id, false,
                                       tracks.selectedAudio == track.id));
    entries.append(trackMenuText(Kind::divider, {}));
    entries.append(trackMenuText(Kind::header, l10n.playerTracksSubtitlesHeader()));
    // Ends the menu here, so neither the off choice nor a track is offered.
    if (!tracks.subtitlesSupported) {
        entries.append(trackMenuText(Kind::note, l10n.playerSubtitlesUnsupported()));
        return entries;
    }
    // The off choice comes before the empty check, so it is there even without subtitle tracks.
    entries.append(trackMenuChoice(QStringLiteral("subtitle-off"), l10n.playerSubtitlesOff(), std::nullopt,
                                   true, !tracks.selectedSubtitle.has_value()));
    if (tracks.subtitles.isEmpty()) entries.append(trackMenuText(Kind::note, l10n.playerNoSubtitles()));
    // An empty selection compares unequal to every id, so no track is marked together with the off
    // choice.
    for (const MediaTrack& track : tracks.subtitles)
        entries.append(trackMenuChoice(QStringLiteral("subtitle-") + track.id, track.label, track.id, true,
                                       tracks.selectedSubtitle == track.id));
    return entries;
}

QVariantList trackMenuEntriesForQml(const QList<TrackMenuEntry>& entries)
{
    QVariantList list;
    for (const TrackMenuEntry& entry : entries) {
        QVariantMap item;
        item.insert(QStringLiteral("kind"), trackMenuKindName(entry.kind));
        item.insert(QStringLiteral("key"), entry.key);
        item.insert(QStringLiteral("text"), entry.text);
        // The map holds a plain string, so every row without an id gets a default QString, the off
        // choice included; that one is told apart by its key.
        item.insert(QStringLiteral("id"), entry.id.value_or(QString()));
        item.insert(QStringLiteral("subtitle"), entry.subtitle);
        item.insert(QStringLiteral("marked"), entry.marked);
        list.append(item);
    }
    return list;
}
