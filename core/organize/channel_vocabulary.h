#pragma once

#include "core/organize/channel_dimensions.h"
#include "core/organize/fixed_word_table.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <utility>

// What a tag of a channel name or group title means: a language ("es") or a country ("MX").
struct TagMeaning {
    enum class Kind : quint8 { language, country };
    Kind kind;
    QLatin1StringView code; // static storage

    friend bool operator==(const TagMeaning& a, const TagMeaning& b)
    {
        return a.kind == b.kind && a.code == b.code;
    }
};

// The classifier's word tables, keyed by folded words: codes, tag words, country, language and
// region names, quality, radio, 24/7, adult, pay-per-view and backup words. Built once per
// process and shared read-only by every thread. Codes answered are views of static texts.
class ChannelVocabulary {
public:
    static const ChannelVocabulary& shared();

    // "mx" → "MX" for the 81 country codes; "es" → "es" for the 28 language codes.
    std::optional<QLatin1StringView> countryCode(QStringView folded) const
    {
        return m_countryCodes.value(folded);
    }
    std::optional<QLatin1StringView> languageCode(QStringView folded) const
    {
        return m_languageCodes.value(folded);
    }
    // The 17 tag words ("lat", "usa", "uk").
    std::optional<TagMeaning> tagWord(QStringView folded) const { return m_tagWords.value(folded); }
    // The country names in table order: the order decides which a group title names first.
    const QList<std::pair<QString, QLatin1StringView>>& countryNames() const { return m_countryNameList; }
    std::optional<QLatin1StringView> countryNamed(QStringView folded) const
    {
        return m_countryNames.value(folded);
    }
    std::optional<QLatin1StringView> languageNamed(QStringView folded) const
    {
        return m_languageNames.value(folded);
    }
    // The language spoken in a country ("MX" → "es"), if the table has one.
    std::optional<QLatin1StringView> languageOfCountry(QLatin1StringView country) const;
    std::optional<QLatin1StringView> multiWordRegion(QStringView folded) const
    {
        return m_multiWordRegions.value(folded);
    }
    std::optional<QLatin1StringView> oneWordRegion(QStringView folded) const
    {
        return m_oneWordRegions.value(folded);
    }
    std::optional<ChannelQuality> qualityWord(QStringView folded) const
    {
        return m_qualityWords.value(folded);
    }
    // Whether a region name of one or several words ends in this word.
    bool endsRegionName(QStringView folded) const { return m_regionEndWords.contains(folded); }

    // A word's kinds at once, as bits (radioWord...), for callers that test several.
    enum WordKind : quint8 {
        radioWord = 1,
        always247Word = 2,
        adultNameWord = 4,
        payPerViewGroupWord = 8,
        backupWord = 16,
    };
    quint8 wordKinds(QStringView folded) const { return m_wordKinds.value(folded).value_or(0); }

    bool isWord(QStringView folded, WordKind kind) const { return wordKinds(folded) & kind; }

private:
    ChannelVocabulary();

    template <class T> using Table = FixedWordTable<T>;

    QStringView stored(const QString& text);

    QList<QString> m_texts; // keys made at run time, which the tables' views point into
    Table<QLatin1StringView> m_countryCodes;
    Table<QLatin1StringView> m_languageCodes;
    Table<TagMeaning> m_tagWords;
    QList<std::pair<QString, QLatin1StringView>> m_countryNameList;
    Table<QLatin1StringView> m_countryNames;
    Table<QLatin1StringView> m_languageNames;
    std::unordered_map<quint16, QLatin1StringView> m_countryLanguages;
    Table<QLatin1StringView> m_multiWordRegions;
    Table<QLatin1StringView> m_oneWordRegions;
    Table<ChannelQuality> m_qualityWords;
    Table<bool> m_regionEndWords;
    Table<quint8> m_wordKinds; // bits of WordKind
};
