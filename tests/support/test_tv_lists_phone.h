#pragma once

#include "core/tv_lists/tv_lists_keys.h"
#include "core/tv_lists/tv_lists_messages.h"
#include "tests/support/loopback_tv_lists_relay.h"

#include <QJsonObject>

#include <optional>

// The phone page as far as the television sees it: takes the pairing key from the link's
// fragment, reads the sealed state and sends sealed change sets through the loopback relay.
class TestTvListsPhone {
public:
    TestTvListsPhone(LoopbackTvListsRelay& relay, const QString& pairingLink);

    const TvListsKeys& keys() const { return m_keys; }
    void connect() { m_relay.connectPhone(m_keys.id); }

    // The latest state the television published, opened; none before the first.
    std::optional<QJsonObject> state() const;
    // The relay's number of the envelope.
    qint64 send(const TvListsChanges& changes);
    qint64 sendSealed(const QString& blob);
    // The television's answer to the envelope, opened, and the state sent with it.
    std::optional<QJsonObject> result(qint64 n) const;
    std::optional<QJsonObject> stateWithResult(qint64 n) const;

private:
    LoopbackTvListsRelay& m_relay;
    TvListsKeys m_keys;
};
