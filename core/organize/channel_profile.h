#pragma once

#include "core/organize/channel_dimensions.h"

#include <QJsonArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

// A profile list that cannot be read back (wrong item type, index outside its enumeration,
// fewer than nine items).
class ChannelProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The classification of one live channel. Immutable; a change makes a new profile.
//
// A whole list's profiles are held while it is shown, so a profile is small: enumerations and
// flags in bytes, the two-letter codes inline, the region as an index into a process-wide table
// of the few region texts there are, and only the clean name and grouping key as texts.
class ChannelProfile {
public:
    // What a profile is made of. Empty codes and an absent region mean "none". Language and
    // country are two-letter ASCII codes; anything else is refused (ChannelProfileError).
    struct Fields {
        ChannelGenre genre = ChannelGenre::other;
        ChannelQuality quality = ChannelQuality::unknown;
        ChannelType type = ChannelType::regular;
        QLatin1StringView language; // "es"
        QLatin1StringView country;  // "MX"
        std::optional<QStringView> region;
        bool adult = false;
        bool backup = false;
        QString cleanName;
        QString groupKey;
    };

    explicit ChannelProfile(const Fields& fields);

    ChannelGenre genre() const { return ChannelGenre(m_genre); }
    ChannelQuality quality() const { return ChannelQuality(m_quality); }
    ChannelType type() const { return ChannelType(m_type); }
    // Two-letter codes, empty when the profile has none; valid while the profile lives.
    QLatin1StringView languageCode() const { return codeView(m_language); }
    QLatin1StringView countryCode() const { return codeView(m_country); }
    std::optional<QString> language() const;
    std::optional<QString> country() const;
    // A region word ("east", "cdmx") or a time shift ("+1"); the view stays valid for the
    // process's lifetime.
    std::optional<QStringView> regionView() const;
    std::optional<QString> region() const;
    bool adult() const { return m_flags & adultFlag; }
    bool backup() const { return m_flags & backupFlag; }
    const QString& cleanName() const { return m_cleanName; }
    const QString& groupKey() const { return m_groupKey; }

    // The category key in a dimension ("genre:sports", "country:MX"); "genre:adult" for an
    // adult profile whatever the dimension; nothing when the profile has no value there.
    std::optional<QString> categoryKey(ChannelDimension dimension) const;

    // A copy with another genre; the adult flag stays set, and is set for `adult`.
    ChannelProfile withGenre(ChannelGenre genre) const;
    // A copy with other two-letter codes (empty: none); ChannelProfileError for anything else.
    ChannelProfile withPlace(QLatin1StringView country, QLatin1StringView language) const;

    // The list form: genre, quality and type indices, clean name, grouping key, language,
    // country and region (text or null), flags (1 adult, 2 backup).
    QJsonArray toJson() const;
    // Its inverse; items after the ninth are ignored. Throws ChannelProfileError.
    static ChannelProfile fromJson(const QJsonArray& list);

    // "ChannelProfile(ESPN, sports, lang=es, country=MX, fhd, regular, region=null, backup)".
    QString diagnosticText() const;

    Fields fields() const;

    // The number profiles keep for a region text (never 0); ChannelProfileError when the
    // process holds too many.
    static quint16 regionIndex(QStringView region);

    friend bool operator==(const ChannelProfile& a, const ChannelProfile& b);
    friend bool operator!=(const ChannelProfile& a, const ChannelProfile& b) { return !(a == b); }

private:
    friend class ChannelProfileList;
    ChannelProfile() = default;

    static constexpr quint8 adultFlag = 1;
    static constexpr quint8 backupFlag = 2;

    static QLatin1StringView codeView(const char (&code)[2])
    {
        return code[0] ? QLatin1StringView(code, 2) : QLatin1StringView();
    }

    QString m_cleanName;
    QString m_groupKey;
    quint16 m_region = 0; // 0: none, else the region table's index + 1
    quint8 m_genre = 0;
    quint8 m_quality = 0;
    quint8 m_type = 0;
    quint8 m_flags = 0;
    char m_language[2] = {0, 0};
    char m_country[2] = {0, 0};
};
