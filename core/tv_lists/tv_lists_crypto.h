#pragma once

#include "core/tv_lists/tv_lists_keys.h"
#include "core/tv_lists/tv_lists_protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <exception>
#include <string>

enum class TvListsEnvelopeType : std::uint8_t {
    state = tv_lists_protocol::stateType,
    changes = tv_lists_protocol::changesType,
    result = tv_lists_protocol::resultType,
};

// Why an envelope was refused: "base64", "length", "version", "type", "tag", "padding", "json"
// or "content".
class TvListsCryptoException : public std::exception {
public:
    explicit TvListsCryptoException(QString code)
        : m_code(std::move(code)), m_what("TvListsCryptoException(" + m_code.toStdString() + ")")
    {
    }
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::string m_what;
};

// Sealed envelopes between the television and the phone: version, type, IV, AES-256-CBC of the
// JSON padded with spaces to a multiple of 256 bytes, and an HMAC-SHA256 tag over the pairing id
// and everything before the tag; in base64.
namespace TvListsCrypto {

// Largest envelope text `open` reads; a real one is a few kilobytes.
inline constexpr qsizetype maxEnvelopeText = 1024 * 1024;

QString seal(const TvListsKeys& keys, TvListsEnvelopeType type, QByteArrayView json);
// The same with a given 16-byte IV, for known-answer tests; never reuse an IV otherwise.
QString sealWithIv(const TvListsKeys& keys, TvListsEnvelopeType type, QByteArrayView json, QByteArrayView iv);

// The JSON object of a changes envelope. Throws TvListsCryptoException with the first check
// that fails, nothing read from an envelope whose tag does not match; TvListsOpenSslError when
// OpenSSL itself fails.
QJsonObject open(const TvListsKeys& keys, QStringView text);
// The same for any type, its "t" being "state", "changes" or "result": the phone's side.
QJsonObject openAs(const TvListsKeys& keys, QStringView text, TvListsEnvelopeType type);

} // namespace TvListsCrypto
