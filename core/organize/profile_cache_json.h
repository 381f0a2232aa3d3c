#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

#include "core/models/channel.h"
#include "core/organize/channel_profile_list.h"

class ByteSink;

// The organizer's profile cache content: {"v":1,"fp":fingerprint,"p":[profile list form, …]},
// one profile per live channel in list order.

// Two rolling hashes over what the classifier reads of every channel (URL, name, group, tvg-id,
// country, language; absent as empty): "<count>:<h1 hex><h2 hex>:2".
QString fingerprintChannels(const QList<ChannelPtr>& channels);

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
