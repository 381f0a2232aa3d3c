/*
 * Turns JSON messages into sealed base64 text and back, encrypting first and then authenticating
 * the result. On the way out seal draws an IV and sealWithIv pads, encrypts, tags and encodes. On
 * the way in openAs works backwards: decodeBase64, the length and header checks, the tag, then
 * decryptCbc and parseJson. A bad envelope ends in refuseEnvelope with a short code, while trouble
 * in OpenSSL itself throws TvListsOpenSslError, so callers can tell the two apart.
 */
#include "tv_lists_crypto.h"

#include "core/models/text_rules.h"
#include "core/tv_lists/hkdf_sha256.h"
#include "core/tv_lists/tv_lists_openssl_error.h"
#include "core/util/strict_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qsizetype envelopeIvSize = 16;
constexpr qsizetype envelopeTagSize = 32;
constexpr qsizetype envelopeHeaderSize = 2;
constexpr qsizetype aesBlockSize = 16;
// A multiple of aesBlockSize, so the cipher's own padding adds exactly one block. An envelope's
// length shows the JSON's size only in steps of 256 bytes.
constexpr qsizetype paddingUnit = 256;
// Header, IV, one cipher block and the tag.
constexpr qsizetype smallestEnvelope = envelopeHeaderSize + envelopeIvSize + aesBlockSize + envelopeTagSize;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const EVP_CIPHER* aes256Cbc()
{
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (!cipher) throw TvListsOpenSslError("AES-256-CBC no disponible");
    return cipher;
}

const unsigned char* uchars(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

[[noreturn]] void refuseEnvelope(const char* code)
{
    throw TvListsCryptoException(QString::fromLatin1(code));
}

// The id is not part of the envelope, yet it enters the tag, so both sides must hold the same
// pairing id for the tags to agree.
QByteArray tagOf(const TvListsKeys& keys, QByteArrayView sealedPart)
{
    const QByteArray id = keys.id.toLatin1();
    return hmacSha256(keys.macKey, {id, sealedPart});
}

// encKey must hold 32 bytes and iv 16: OpenSSL reads that many through bare pointers without being
// told the sizes. The spare block in the buffer is for the cipher's padding.
QByteArray encryptCbc(const TvListsKeys& keys, QByteArrayView iv, QByteArrayView plain)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plain.size() + aesBlockSize, Qt::Uninitialized);
    auto* at = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), aes256Cbc(), uchars(keys.encKey), uchars(iv), nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), at, &written, uchars(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), at + written, &last) != 1)
        throw TvListsOpenSslError("cifrado fallido");
    out.truncate(written + last);
    return out;
}

QByteArray decryptCbc(const TvListsKeys& keys, QByteArrayView iv, QByteArrayView cipherText)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray out(cipherText.size() + aesBlockSize, Qt::Uninitialized);
    auto* at = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), aes256Cbc(), uchars(keys.encKey), uchars(iv), nullptr) != 1 ||
        EVP_DecryptUpdate(ctx.get(), at, &written, uchars(cipherText), int(cipherText.size())) != 1)
        throw TvListsOpenSslError("descifrado fallido");
    int last = 0;
    // openAs has already matched the tag, so a failure here is reported as a verdict on the
    // envelope, not as an OpenSSL error.
    if (EVP_DecryptFinal_ex(ctx.get(), at + written, &last) != 1) refuseEnvelope("padding");
    out.truncate(written + last);
    return out;
}

const char* messageName(TvListsEnvelopeType type)
{
    switch (type) {
    case TvListsEnvelopeType::state:
        return "state";
    case TvListsEnvelopeType::changes:
        return "changes";
    case TvListsEnvelopeType::result:
        return "result";
    }
    return "";
}

bool isBase64Char(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

int percentDigit(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes undone, "-" and "_" read as "+" and "/", missing "=" added; then strict
// standard base64. Anything else is "base64".
QByteArray decodeBase64(QStringView text)
{
    QByteArray normal;
    normal.reserve(text.size() + 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c == '%') {
            // Both digits must exist before they are read, so a text ending in "%2" is refused.
            // "%2B" gives 2 * 16 + 11 = 43, which is "+".
            const int high = i + 2 < text.size() ? percentDigit(text[i + 1].unicode()) : -1;
            const int low = high >= 0 ? percentDigit(text[i + 2].unicode()) : -1;
            if (low < 0) refuseEnvelope("base64");
            c = char16_t(high * 16 + low);
            i += 2;
        }
        if (c == '-') c = '+';
        if (c == '_') c = '/';
        if (!isBase64Char(c) && c != '=') refuseEnvelope("base64");
        normal.append(char(c));
    }
    qsizetype padding = 0;
    while (padding < normal.size() && normal[normal.size() - 1 - padding] == '=')
        ++padding;
    const qsizetype data = normal.size() - padding;
    const qsizetype missing = (4 - data % 4) % 4;
    // Four characters carry three bytes: 2 left over need "==", 3 need "=", and 1 alone cannot
    // make a byte. "QQ=" is completed to "QQ==", but "QUI==" has more padding than fits and is
    // refused.
    if (data % 4 == 1 || normal.left(data).contains('=') || padding > missing) refuseEnvelope("base64");
    normal.truncate(data);
    normal.append(missing, '=');
    auto decoded = QByteArray::fromBase64Encoding(normal, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) refuseEnvelope("base64");
    return std::move(decoded.decoded);
}

QJsonValue parseJson(QByteArrayView plain)
{
    // Stateless makes a character cut off at the end an error instead of holding it for more
    // input, and ConvertInitialBom keeps a leading byte order mark in the text.
    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = strict.decode(plain);
    if (strict.hasError()) refuseEnvelope("json");
    qsizetype end = text.size();
    while (end > 0 && isTrimSpace(text[end - 1].unicode()))
        --end;
    text.truncate(end);
    // Wrapped in an array, so a bare value is read too (Qt's reader takes only arrays and
    // objects at the top) and is refused as content, not as JSON.
    const QByteArray wrapped = QByteArray("[") + text.toUtf8() + QByteArray("]");
    // Qt's reader lets raw control characters through inside strings: a strict reader decides
    // what is JSON first.
    const simdjson::padded_string padded(wrapped.constData(), size_t(wrapped.size()));
    // The document reads lazily from the padded text through the parser, so both must outlive it.
    // iterate alone does not check everything; skipStrictJsonDocument goes through the rest.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document strictDocument;
    if (parser.iterate(padded).get(strictDocument) || skipStrictJsonDocument(strictDocument))
        refuseEnvelope("json");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    // The wrapping would let "1,2" through as two elements and an empty text as none, so exactly
    // one is required.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) refuseEnvelope("json");
    return document.array().first();
}

} // namespace

namespace TvListsCrypto {

QString seal(const TvListsKeys& keys, TvListsEnvelopeType type, QByteArrayView json)
{
    QByteArray iv(envelopeIvSize, Qt::Uninitialized);
    // A failure must stop here: the buffer is still uninitialized, and CBC needs an IV that cannot
    // be predicted.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), int(envelopeIvSize)) != 1)
        throw TvListsOpenSslError("sin fuente de azar segura");
    return sealWithIv(keys, type, json, iv);
}

QString sealWithIv(const TvListsKeys& keys, TvListsEnvelopeType type, QByteArrayView json, QByteArrayView iv)
{
    // Rounds up to a multiple of 256, at least one: 0 and 256 bytes give 256, 257 give 512. One
    // unit encrypts to 272 bytes, so its envelope has 2 + 16 + 272 + 32 = 322.
    const qsizetype padded =
        paddingUnit * std::max<qsizetype>(1, (json.size() + paddingUnit - 1) / paddingUnit);
    QByteArray plain(padded, ' ');
    std::copy(json.begin(), json.end(), plain.begin());

    QByteArray envelope;
    envelope.reserve(envelopeHeaderSize + envelopeIvSize + padded + aesBlockSize + envelopeTagSize);
    envelope.append(char(tv_lists_protocol::envelopeVersion));
    envelope.append(char(type));
    envelope.append(iv.data(), envelopeIvSize);
    envelope.append(encryptCbc(keys, iv, plain));
    envelope.append(tagOf(keys, envelope));
    return QString::fromLatin1(envelope.toBase64());
}

QJsonObject open(const TvListsKeys& keys, QStringView text)
{
    return openAs(keys, text, TvListsEnvelopeType::changes);
}

QJsonObject openAs(const TvListsKeys& keys, QStringView text, TvListsEnvelopeType type)
{
    if (text.size() > maxEnvelopeText) refuseEnvelope("length");
    const QByteArray envelope = decodeBase64(text);
    const qsizetype n = envelope.size();
    // For an envelope of 322 bytes, 322 - 50 = 272 is 17 whole blocks. The minimum also keeps the
    // header reads and slices below in range.
    if (n < smallestEnvelope ||
        (n - envelopeHeaderSize - envelopeIvSize - envelopeTagSize) % aesBlockSize != 0)
        refuseEnvelope("length");
    if (quint8(envelope[0]) != tv_lists_protocol::envelopeVersion) refuseEnvelope("version");
    if (quint8(envelope[1]) != quint8(type)) refuseEnvelope("type");

    const QByteArrayView all(envelope);
    const QByteArrayView iv = all.sliced(envelopeHeaderSize, envelopeIvSize);
    const QByteArrayView cipherText = all.sliced(envelopeHeaderSize + envelopeIvSize,
                                                 n - envelopeHeaderSize - envelopeIvSize - envelopeTagSize);
    const QByteArray expected = tagOf(keys, all.first(n - envelopeTagSize));
    // The comparison takes the same time wherever the bytes differ, and decryption waits for it,
    // so altered ciphertext stops at "tag" and never reaches the padding check.
    if (CRYPTO_memcmp(expected.constData(), all.last(envelopeTagSize).data(), size_t(envelopeTagSize)) != 0)
        refuseEnvelope("tag");

    const QJsonValue value = parseJson(decryptCbc(keys, iv, cipherText));
    // The "t" inside must agree with the type byte outside; a missing "t" matches no message name.
    if (!value.isObject() ||
        value.toObject().value(QLatin1String("t")).toString() != QLatin1String(messageName(type)))
        refuseEnvelope("content");
    return value.toObject();
}

} // namespace TvListsCrypto
