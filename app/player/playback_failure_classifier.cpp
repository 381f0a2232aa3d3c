/*
 * Sorts an error text into unavailable, network, format or none. The text is stripped of URLs and
 * lowered, then tried against a status code pattern and three word lists in a fixed order, where
 * the first hit decides. A start time-out counts as unavailable and is checked before the network
 * and format words.
 */
#include "playback_failure_classifier.h"

#include "core/models/text_rules.h"

#include <QRegularExpression>
#include <QStringList>

#include "app/l10n/start_timeout_text.h"
#include "core/util/url_redaction.h"

namespace {

// The search is case-sensitive and finds parts of words, so the lists must be in lower case.
bool containsAnyWord(const QString& text, const QStringList& words)
{
    for (const QString& word : words)
        if (text.contains(word)) return true;
    return false;
}

} // namespace

PlaybackFailure classifyPlaybackFailure(const QString& text, bool startTimeout)
{
    // Addresses go first, so that a path such as /404/ does not pass for a status code.
    const QString lower = lowerCased(stripUrls(text));

    // Takes a code standing alone, as in "http 404", and passes over longer numbers, decimals,
    // positions and amounts: "1404", "40.404", "pos 404", "404 ms" and "404kb" do not match.
    static const QRegularExpression status(QStringLiteral(
        R"((?<![\d.])(?<!pos )(?:401|403|404|410|416|500|502|503|504)(?![\d.])(?!\s?(?:ms|s|kb|mb)\b))"));
    if (status.match(lower).hasMatch()) return PlaybackFailure::unavailable;

    // Tried before the network words because texts can hold both: "max connections" also contains
    // "connection". Cut-off entries reach several forms, as "gateway time" does for "timeout" and
    // "time-out".
    static const QStringList unavailableWords{QStringLiteral("forbidden"),
                                              QStringLiteral("unauthorized"),
                                              QStringLiteral("max connections"),
                                              QStringLiteral("range not satisfiable"),
                                              QStringLiteral("not found"),
                                              QStringLiteral("bad gateway"),
                                              QStringLiteral("service unavailable"),
                                              QStringLiteral("gateway time"),
                                              QStringLiteral("gone"),
                                              QStringLiteral("empty playlist"),
                                              QStringLiteral("playlist vac"),
                                              QStringLiteral("lista vac"),
                                              QStringLiteral("sin canales"),
                                              QStringLiteral("no streams"),
                                              QStringLiteral("sin datos"),
                                              QStringLiteral("a tiempo"),
                                              QStringLiteral("timed out"),
                                              QStringLiteral("timeout"),
                                              QStringLiteral("tardó")};
    if (containsAnyWord(lower, unavailableWords)) return PlaybackFailure::unavailable;
    // The caller's flag counts whatever the text says: with it set, "connection refused" is
    // unavailable and not network.
    if (startTimeout || isStartTimeoutText(lower)) return PlaybackFailure::unavailable;

    static const QStringList networkWords{QStringLiteral("refused"),     QStringLiteral("connection"),
                                          QStringLiteral("resolve"),     QStringLiteral("network"),
                                          QStringLiteral("unreachable"), QStringLiteral("offline")};
    if (containsAnyWord(lower, networkWords)) return PlaybackFailure::network;

    // Tried last, so "codec not found" has already been taken as unavailable.
    static const QStringList formatWords{
        QStringLiteral("recogn"),        QStringLiteral("unrecognized"),  QStringLiteral("unsupported"),
        QStringLiteral("not supported"), QStringLiteral("no compatible"), QStringLiteral("no soportado"),
        QStringLiteral("códec"),         QStringLiteral("codec"),         QStringLiteral("container"),
        QStringLiteral("parsing"),       QStringLiteral("demux"),         QStringLiteral("invalid data"),
        QStringLiteral("cannot open"),   QStringLiteral("-11828"),        QStringLiteral("malformed"),
        QStringLiteral("formato")};
    if (containsAnyWord(lower, formatWords)) return PlaybackFailure::format;
    return PlaybackFailure::none;
}
