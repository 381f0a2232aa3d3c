#pragma once

#include <QList>
#include <QString>

#include <optional>

// Language codes and names as streams write them (ISO 639-1 or -2, regional variants, English
// or Spanish names, placeholders) turned into one canonical code, and a track's label parts.

// The canonical code of a language value: trimmed, lower-cased, "_" read as "-"; placeholders
// ("und", "n/a", blanks…) give none; a known alias (whole, or its part before "-") gives its
// code; anything else comes back normalised but unknown.
std::optional<QString> normalizeLanguage(const std::optional<QString>& value);
// Both values name the same language (two missing or placeholder values never do).
bool sameLanguage(const std::optional<QString>& a, const std::optional<QString>& b);
// The canonical code when the alias table knows the value; none otherwise.
std::optional<QString> knownLanguage(const std::optional<QString>& value);

// Every alias of the table with its canonical code, in table order (codes map to themselves).
struct LanguageAlias {
    QString alias;
    QString code;
};
const QList<LanguageAlias>& languageAliases();

enum class ChannelLayout { mono, surround51, surround61, surround71 };
// "mono", "5.1", "6.1" or "7.1".
QString channelLayoutLabel(ChannelLayout layout);
QString toString(ChannelLayout layout);

// The parts a track's label is built from.
struct TrackDescription {
    std::optional<QString> language; // canonical code of the table, or none
    std::optional<QString> text;     // title or raw language worth showing, or none
    std::optional<ChannelLayout> layout;
    int position = 1;                // among the listed tracks of its kind, from 1

    QString toString() const;
    bool operator==(const TrackDescription&) const = default;
};
size_t qHash(const TrackDescription& description, size_t seed = 0);

TrackDescription describeTrack(const std::optional<QString>& language, int position,
                               const std::optional<QString>& title, std::optional<int> channels = {});
