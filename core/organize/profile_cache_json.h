#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/models/channel.h"
#include "core/organize/channel_profile_list.h"

class ByteSink;
class JsonByteSource;

// The organizer's profile cache content: {"v":1,"fp":fingerprint,"p":[profile list form, …]},
// one profile per live channel in list order.

// Two rolling hashes over what the classifier reads of every channel (URL, name, group, tvg-id,
// country, language; absent as empty): "<count>:<h1 hex><h2 hex>:2".
QString fingerprintChannels(const QList<ChannelPtr>& channels);

// The fingerprint of a run of channels, put together in order with the runs around it.
struct ChannelsFingerprintPart {
    quint32 h1 = 0;
    quint32 h2 = 0;
    quint64 units = 0;
};
ChannelsFingerprintPart fingerprintPart(const QList<ChannelPtr>& run);
// fingerprintChannels of the `count` channels whose runs, in order, gave the parts.
QString fingerprintOfParts(const std::vector<ChannelsFingerprintPart>& parts, qsizetype count);

// Writes the cache content as compact JSON into the sink, without building a tree.
void writeProfilesJson(ByteSink& sink, const QList<ChannelPtr>& channels, const ChannelProfileList& profiles);
QByteArray profilesToJson(const QList<ChannelPtr>& channels, const ChannelProfileList& profiles);

// The profiles, when the text is the content for exactly these channels: "v" 1, the same
// fingerprint (checked before the list is read), one readable profile per channel. Nothing
// otherwise.
std::optional<ChannelProfileList> profilesFromJson(QByteArrayView json, const QList<ChannelPtr>& channels);
// The same with the channels' fingerprint worked out beforehand.
std::optional<ChannelProfileList> profilesFromJson(QByteArrayView json, const QList<ChannelPtr>& channels,
                                                   const QString& fingerprint);
// The same read as the content arrives (an inflating file), a window at a time: the whole text
// is never held. `channelsFingerprint` is asked for once, after the profiles are read, so the
// caller may work it out meanwhile; a list of another length is left before that.
std::optional<ChannelProfileList> readProfilesJson(JsonByteSource& source, const QList<ChannelPtr>& channels,
                                                   const std::function<QString()>& channelsFingerprint);

// Content read before the channels it belongs to are known: the fingerprint it was written for
// and its profiles, as many as that fingerprint's length says.
struct StoredProfiles {
    QString fingerprint;
    ChannelProfileList profiles;
};
// The content in the layout this program writes, read without the channels; nothing for any
// other layout (read that with the channels) or a damaged text.
std::optional<StoredProfiles> readStoredProfilesJson(JsonByteSource& source);
// The stored profiles, moved out, when they were written for exactly these channels.
std::optional<ChannelProfileList> takeProfilesFor(StoredProfiles& stored, const QList<ChannelPtr>& channels);
// The same for `count` channels whose fingerprint is known.
std::optional<ChannelProfileList> takeProfilesFor(StoredProfiles& stored, qsizetype count,
                                                  const QString& channelsFingerprint);
