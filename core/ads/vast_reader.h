#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/ads/vast_ad.h"

// Fetches the VAST document at a URI: its text, or none when it could not be had.
using VastFetch = std::function<QCoro::Task<std::optional<QString>>(QString uri)>;

// At most this many wrapper documents are fetched: a chain holds at most five documents.
inline constexpr int vastMaxWrapperHops = 4;

// Wrapper tag URIs the reader follows: plain and secure web addresses only.
bool isVastFetchableUri(const QString& uri);

// Reads a VAST document into one playable linear ad, following wrapper documents through
// `fetch`. Malformed XML, a missing ad, a fifth wrapper, a failed fetch or no usable media file
// give none; an exception thrown by `fetch` leaves as it is.
QCoro::Task<std::optional<VastAd>> resolveVast(QString document, VastFetch fetch);
