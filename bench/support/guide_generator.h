#pragma once

#include "core/epg/epg_guide.h"
#include "core/epg/epg_time.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A deterministic, realistic guide: channels whose ids and names mostly belong to the generated
// playlist's live channels (ids in another case, names with quality words, accents, Cyrillic
// and Arabic), and a week of back-to-back programmes per channel in es/en/fr/de/pt/ru/ar with
// sub-titles, descriptions, categories, episode numbers, icons and ratings.
struct GuideGeneratorOptions {
    int channels = 5000;
    qint64 programmes = 1'000'000;
    int days = 7;
    unsigned seed = 7;
    // Share of the channels taken from the generated playlist, by id or by name.
    double playlistShare = 0.75;
    // Midnight UTC of the first day.
    EpgTime firstDay = EpgTime::fromMicros(qint64(1'767'225'600) * 1'000'000); // 2026-01-01
};

struct GeneratedGuideChannel {
    std::string id;
    std::vector<std::string> displayNames;
    std::string icon;
};

// Texts are UTF-8 and point into the generator's pools: valid until the call returns.
struct GeneratedProgramme {
    const std::string* channelId;
    EpgTime start;
    EpgTime stop;
    const char* lang;
    const std::string* title;
    const std::string* subTitle; // may be null
    const std::string* description;
    const std::string* categories[2]; // the second may be null
    int season;                       // 0: no episode number
    int episode;
    const std::string* icon; // may be null
    const char* rating;      // may be null
};

// Channels first, then each channel's programmes in time order.
void forEachGeneratedGuideItem(const GuideGeneratorOptions& options,
                               const std::function<void(const GeneratedGuideChannel&)>& onChannel,
                               const std::function<void(const GeneratedProgramme&)>& onProgramme);

// The same guide built in memory.
EpgGuidePtr generateGuide(const GuideGeneratorOptions& options = {});
