#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The organizer's vocabulary. The declaration orders are stored (profile lists, the organize
// job's columns) by index: never reorder or insert values.

enum class ChannelGenre : quint8 {
    sports,
    news,
    kids,
    movies,
    series,
    music,
    documentary,
    entertainment,
    religious,
    culture,
    lifestyle,
    adult,
    other,
};

// `unknown` sits between `hd` and `sd` and outranks `sd`: compare qualities by `rank`.
enum class ChannelQuality : quint8 { uhd, fhd, hd, unknown, sd };

enum class ChannelType : quint8 { regular, always247, ppv, radio };

// The property by which the organized live list is divided into categories.
enum class ChannelDimension : quint8 { genre, language, country, quality, type, region };

template <class E> struct ChannelEnumTraits;

template <> struct ChannelEnumTraits<ChannelGenre> {
    static constexpr const char* typeName = "ChannelGenre";
    static constexpr std::array<const char*, 13> names = {
        "sports",        "news",      "kids",    "movies",    "series", "music", "documentary",
        "entertainment", "religious", "culture", "lifestyle", "adult",  "other"};
};

template <> struct ChannelEnumTraits<ChannelQuality> {
    static constexpr const char* typeName = "ChannelQuality";
    static constexpr std::array<const char*, 5> names = {"uhd", "fhd", "hd", "unknown", "sd"};
};

template <> struct ChannelEnumTraits<ChannelType> {
    static constexpr const char* typeName = "ChannelType";
    static constexpr std::array<const char*, 4> names = {"regular", "always247", "ppv", "radio"};
};

template <> struct ChannelEnumTraits<ChannelDimension> {
    static constexpr const char* typeName = "ChannelDimension";
    static constexpr std::array<const char*, 6> names = {"genre",   "language", "country",
                                                         "quality", "type",     "region"};
};

template <class E> constexpr int channelEnumCount = int(ChannelEnumTraits<E>::names.size());

constexpr int channelGenreCount = channelEnumCount<ChannelGenre>;

// The value's zero-based position in its declaration.
template <class E> constexpr int indexOf(E value)
{
    return int(value);
}

// The value at a position of the declaration; nothing outside it.
template <class E> constexpr std::optional<E> channelEnumAt(qint64 index)
{
    if (index < 0 || index >= channelEnumCount<E>) return std::nullopt;
    return E(index);
}

// The value's identifier ("sports", "always247").
template <class E> QLatin1StringView nameOf(E value)
{
    return QLatin1StringView(ChannelEnumTraits<E>::names[size_t(value)]);
}

// The value with that identifier (exact, case-sensitive); nothing for any other text.
template <class E> std::optional<E> channelEnumNamed(QStringView name)
{
    for (size_t i = 0; i < ChannelEnumTraits<E>::names.size(); ++i) {
        if (name == QLatin1StringView(ChannelEnumTraits<E>::names[i])) return E(i);
    }
    return std::nullopt;
}

// "ChannelGenre.sports": for logs and test output only.
template <class E> QString diagnosticText(E value)
{
    return QLatin1StringView(ChannelEnumTraits<E>::typeName) + u'.' + nameOf(value);
}

// Wherever two qualities meet, the higher rank wins: uhd 4, fhd 3, hd 2, unknown 1, sd 0.
constexpr int rank(ChannelQuality quality)
{
    constexpr std::array<int, 5> ranks = {4, 3, 2, 1, 0};
    return ranks[size_t(quality)];
}
