#pragma once

#include "core/organize/channel_profile.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The profiles of a whole list, held while the list is shown: one small record per channel and
// every clean name and grouping key in one shared text, so a profile costs a few dozen bytes
// instead of two heap texts of its own.
class ChannelProfileList {
public:
    ChannelProfileList() = default;
    explicit ChannelProfileList(const QList<ChannelProfile>& profiles);

    // Room for `count` profiles, with texts of a usual length.
    void reserve(qsizetype count)
    {
        m_records.reserve(count);
        m_texts.reserve(count * 22);
    }
    void append(const ChannelProfile& profile);
    // A profile as a profile file keeps it: texts in UTF-8, the region as
    // ChannelProfile::regionIndex gives it (0: none). ChannelProfileError for a code that
    // ChannelProfile refuses.
    struct StoredParts {
        ChannelGenre genre;
        ChannelQuality quality;
        ChannelType type;
        QByteArrayView cleanName;
        QByteArrayView groupKey;
        QLatin1StringView language;
        QLatin1StringView country;
        quint16 region;
        bool adult;
        bool backup;
    };
    void appendStored(const StoredParts& parts);
    // Every profile of the other list, after this one's.
    void append(const ChannelProfileList& other);
    // Gives back spare room once the list is complete.
    void squeeze();

    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }

    // The profile, made anew; its texts share the list's text block (appending to the list
    // afterwards copies the block once).
    ChannelProfile at(qsizetype index) const;
    // A profile's fields but its texts, without copies; the codes are valid while the list
    // lives unchanged. `region` is an index that equal regions share (0: none).
    struct Facts {
        ChannelGenre genre;
        ChannelQuality quality;
        ChannelType type;
        quint16 region;
        bool adult;
        bool backup;
        QLatin1StringView language;
        QLatin1StringView country;
    };
    Facts facts(qsizetype index) const;
    // The texts without copies; valid while the list lives unchanged.
    QStringView cleanName(qsizetype index) const;
    QStringView groupKey(qsizetype index) const;

    // The memory the list holds: records, texts and their headers.
    qsizetype heldBytes() const;

    friend bool operator==(const ChannelProfileList& a, const ChannelProfileList& b);

private:
    struct Record {
        quint32 cleanName; // offsets into m_texts
        quint32 groupKey;
        quint32 cleanNameSize;
        quint32 groupKeySize;
        quint16 region;
        quint8 genre;
        quint8 quality;
        quint8 type;
        quint8 flags;
        char language[2];
        char country[2];
    };

    quint32 store(const QString& text);
    // The text's offset and length in UTF-16 units.
    std::pair<quint32, quint32> storeUtf8(QByteArrayView text);
    QString sharedText(quint32 offset, quint32 size) const;

    QList<Record> m_records;
    QString m_texts;
};
