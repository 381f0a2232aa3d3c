/*
 * Plays the phone's side of the exchange: keys come from the pairing link, and m_keys.id selects
 * the mailbox on the relay. Outgoing changes are sealed and incoming blobs opened with the same
 * keys, each under its own envelope type. The number that send() returns is what result() and
 * stateWithResult() take.
 */
#include "tests/support/test_tv_lists_phone.h"

#include "core/tv_lists/tv_lists_crypto.h"

#include <QUrl>

TestTvListsPhone::TestTvListsPhone(LoopbackTvListsRelay& relay, const QString& pairingLink)
    : m_relay(relay),
      m_keys(TvListsKeys::derive(QByteArray::fromBase64(
          QUrl(pairingLink).fragment(QUrl::FullyEncoded).toLatin1(), QByteArray::Base64UrlEncoding)))
{
}

std::optional<QJsonObject> TestTvListsPhone::state() const
{
    const std::optional<QString> blob = m_relay.state(m_keys.id);
    if (!blob) return std::nullopt;
    return TvListsCrypto::openAs(m_keys, *blob, TvListsEnvelopeType::state);
}

qint64 TestTvListsPhone::send(const TvListsChanges& changes)
{
    return sendSealed(TvListsCrypto::seal(m_keys, TvListsEnvelopeType::changes, changes.toJson()));
}

// Passes the blob on as given, so a test can also send one that send() would not produce.
qint64 TestTvListsPhone::sendSealed(const QString& blob)
{
    return m_relay.sendChanges(m_keys.id, blob);
}

std::optional<QJsonObject> TestTvListsPhone::result(qint64 n) const
{
    const std::optional<LoopbackTvListsRelay::Answer> answer = m_relay.answerTo(m_keys.id, n);
    if (!answer) return std::nullopt;
    return TvListsCrypto::openAs(m_keys, answer->blob, TvListsEnvelopeType::result);
}

std::optional<QJsonObject> TestTvListsPhone::stateWithResult(qint64 n) const
{
    const std::optional<LoopbackTvListsRelay::Answer> answer = m_relay.answerTo(m_keys.id, n);
    // An answer may come without a state, which gives nullopt here although result() can still
    // open the answer.
    if (!answer || !answer->state) return std::nullopt;
    return TvListsCrypto::openAs(m_keys, *answer->state, TvListsEnvelopeType::state);
}
