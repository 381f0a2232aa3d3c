#pragma once

#include "core/models/channel.h"
#include "core/organize/channel_profile.h"
#include "core/organize/channel_profile_list.h"
#include "core/organize/channel_vocabulary.h"
#include "core/organize/genre_lexicon.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What a live channel's own texts say about it.
struct ChannelTexts {
    QString name;
    std::optional<QString> group;
    std::optional<QString> tvgId;
    std::optional<QString> country;  // declared attribute
    std::optional<QString> language; // declared attribute
};

// Turns live channels into profiles: genre, quality, kind, language, country, region, the adult
// and backup flags, a tidy display name and the key that marks copies of one channel. One
// classifier serves one run over one list, on one thread: it keeps what it learnt of each
// group title (up to 5000 titles; the next one starts the cache afresh).
class ChannelClassifier {
public:
    static constexpr int maxCachedGroups = 5000;
    static constexpr int maxCachedSegments = 5000;

    ChannelProfile classify(const Channel& channel);
    ChannelProfile classify(const ChannelTexts& channel);

    int cachedGroupCount() const { return int(m_groups.size()); }
    qint64 groupLookups() const { return m_groupLookups; }
    qint64 groupHits() const { return m_groupHits; }

private:
    // What a group title tells, learnt once per distinct title.
    struct GroupInfo {
        GenreScores scores{};
        QLatin1StringView country;
        QLatin1StringView language;
        std::optional<ChannelQuality> quality;
        ChannelType type = ChannelType::regular; // regular: the title says nothing
        bool adult = false;
    };

    // What the text inside one pair of brackets of a name is, learnt once per distinct text.
    struct Segment {
        enum class Kind { unknown, region, flags };
        Kind kind = Kind::unknown;
        QString region;
        QList<TagMeaning> tags;
        std::optional<ChannelQuality> quality;
        bool backup = false;
        bool always247 = false;
    };

    template <class GuideId>
    ChannelProfile run(QStringView name, const std::optional<QString>& group, const GuideId& guideId,
                       const std::optional<QString>& country, const std::optional<QString>& language);
    const GroupInfo& groupInfo(QStringView title, const QString& group);
    static GroupInfo classifyGroup(QStringView title);
    const Segment& segmentOf(QStringView inner);
    static Segment classifySegment(QStringView text);
    std::optional<QLatin1StringView> declaredCountry(const std::optional<QString>& attribute);
    std::optional<QLatin1StringView> declaredLanguage(const std::optional<QString>& attribute);

    QHash<QString, GroupInfo> m_groups;
    QHash<QString, Segment> m_segments;
    const GroupInfo* m_lastGroup = nullptr;
    QString m_lastTitle;
    qint64 m_groupLookups = 0;
    qint64 m_groupHits = 0;
    // Declared attributes repeat in runs of a list: the last answer for each is kept.
    QString m_lastCountryAttribute;
    std::optional<QLatin1StringView> m_lastCountry;
    QString m_lastLanguageAttribute;
    std::optional<QLatin1StringView> m_lastLanguage;
};

// The meaning of a folded tag: a tag word, "ar" (Arabic), a country code, then a language code.
std::optional<TagMeaning> tagMeaning(QStringView foldedTag);
// A declared tvg-country attribute: the first part that is a country tag, "ar", or a one-word
// country name.
std::optional<QLatin1StringView> countryOfAttribute(QStringView attribute);
// A declared tvg-language attribute: a code, "es-MX", a language name or a three-letter tag.
std::optional<QLatin1StringView> languageOfAttribute(QStringView attribute);
// A trailing time shift or region words of a name: the region and the text before it.
std::optional<std::pair<QString, QString>> trailingRegion(QStringView text);
// The quality a token names; codecs and unknown tokens give `unknown`.
ChannelQuality qualityOfToken(QStringView token);

// Every channel of a list classified by one classifier, so its group cache serves the list.
ChannelProfileList classifyChannels(const QList<ChannelPtr>& channels);
// The same on `threads` threads, each classifying one run of the list with a classifier of its
// own (a profile depends on its channel alone, so the list is the same). For a worker: the
// calling thread takes the first run.
ChannelProfileList classifyChannels(const QList<ChannelPtr>& channels, int threads);
// The threads a big list is classified on: a few cores, never more than the machine has.
int classifierThreads();
