#pragma once

#include "core/organize/channel_classifier.h"

#include <QHash>

// The classifier written plainly, with regular expressions for every name pattern, over the
// same word tables, lexicon and folding. Slow; the tests hold the scanners to its answers.
class ReferenceClassifier {
public:
    ChannelProfile classify(const ChannelTexts& channel);

private:
    struct GroupInfo {
        GenreScores scores{};
        QString country;
        QString language;
        std::optional<ChannelQuality> quality;
        std::optional<ChannelType> type;
        bool adult = false;
    };
    GroupInfo groupInfo(const QString& title);

    QHash<QString, GroupInfo> m_groups;
};
