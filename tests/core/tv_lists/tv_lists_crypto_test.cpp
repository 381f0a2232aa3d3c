/*
 * Pins the sealed form of tv lists messages to known answers. Keys derived from one pairing key
 * must match values computed outside the program, sealing with a fixed IV must give the stored
 * envelope exactly, and opening it must give the JSON back. The helpers in the anonymous namespace
 * build envelopes without TvListsCrypto, so a test can put a wrong header, ciphertext or text
 * under a tag that still matches. The expected codes also fix the order of some checks: version
 * before type, and type before the tag.
 */
#include "core/tv_lists/hkdf_sha256.h"
#include "core/tv_lists/tv_lists_crypto.h"
#include "core/tv_lists/tv_lists_keys.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <stdexcept>

// Known answers computed outside the program for the pairing key 00 01 … 0f:
//   for info in id enc mac; do
//     openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexkey:000102030405060708090a0b0c0d0e0f
//       -kdfopt salt:vexilon-tv-lists-v1.0 -kdfopt info:$info HKDF; done
// cross-checked by hand-written HKDF in Python:
//   prk = hmac.new(b'vexilon-tv-lists-v1.0', bytes(range(16)), hashlib.sha256).digest()
//   hmac.new(prk, info + b'\x01', hashlib.sha256).hexdigest()
// The envelope below seals kChangesJson with the IV a0 a1 … af:
//   printf '%-256s' "$JSON" > plain.bin
//   openssl enc -aes-256-cbc -K $ENC -iv a0a1a2a3a4a5a6a7a8a9aaabacadaeaf -in plain.bin -out ct.bin
//   { printf '\x01\x02'; echo -n $IV | xxd -r -p; cat ct.bin; } > body.bin
//   python3 -c "import hmac,hashlib,base64; b=open('body.bin','rb').read();
//     print(base64.b64encode(b + hmac.new(bytes.fromhex('$MAC'), b'$ID' + b,
//     hashlib.sha256).digest()).decode())"
namespace {

// The expected id, keys and fragment below belong to this key. Changing it, kIv or kChangesJson
// makes kSealedChanges stale, which then has to be computed again with the commands above.
const QByteArray kPairingKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
// Shared on purpose: aesCbc encrypts with it and envelopeBytes writes it into the header. If the
// two differed, CBC would decrypt the first 16 bytes wrongly and the JSON cases would fail for the
// wrong reason.
const QByteArray kIv = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
constexpr char kChangesJson[] = R"({"t":"changes","cid":"0123abcd","ops":[{"op":"delete","id":"ABC"}]})";
// Base64 of 322 bytes: version 1, type 2, the 16 IV bytes, 272 bytes of ciphertext (256 of padded
// text plus one PKCS#7 block) and a 32-byte tag. The leading "AQKg" decodes to 01 02 a0.
const QString kSealedChanges = QStringLiteral(
    "AQKgoaKjpKWmp6ipqqusra6vkuqaD3SaF8AAuC80N5e4JJh1UYp9zdgl3ko6vLrJlxJxKELpG/srFWrbx3kYddweOTr9zPQEX0hy"
    "jRHqCsUJNLEVVhCLrpLciUUZmS/eqLmjepOY0fB0z9IDcSTul91PwA3Q8EMdM2JvM66xkZFOe7vAW2q0bwJxrmVxg2M8eUxGNCSN"
    "kYOeD+ZlIRdnI3dy7uA1Uc7hyVbALQS2u25e/6yfIVGi0vTJYb3qNk1+7XKUN7c+8oBuWRAOFb0CuX94C1bA/mm9UzMAGGQn7Spc"
    "qojvyR3jy+J6bM65a2k0PmyrOGhzWXMc8+Ru2Gjt38JaxQEQxcxiy6ffjXPDogC912upFmHVxOK7swtKoS84uY5TnJdhGMNdXkBh"
    "YW2Mq2sBD6JTlK1gymfWn8o/rKuGrg==");

// Reduces opening to one comparable word: the code of a refusal, or "accepted". An exception of
// another type is not caught here, so it fails the test instead of passing as a code.
QString openCode(const TvListsKeys& keys, QStringView text)
{
    try {
        TvListsCrypto::open(keys, text);
        return QStringLiteral("accepted");
    } catch (const TvListsCryptoException& e) {
        return e.code();
    }
}

// With pkcs7 false the plain text must already be a multiple of 16 bytes, because OpenSSL then
// adds nothing. That is how a case gets ciphertext whose last block carries no valid padding.
QByteArray aesCbc(const TvListsKeys& keys, const QByteArray& plain, bool pkcs7)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // PKCS#7 adds between 1 and 16 bytes, so one spare block is always enough; truncate cuts the
    // unused rest.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    auto* at = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(keys.encKey.data()),
                       reinterpret_cast<const unsigned char*>(kIv.data()));
    EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);
    EVP_EncryptUpdate(ctx, at, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                      int(plain.size()));
    // Writes the padding block after what the update wrote; with padding switched off it adds
    // nothing and last is 0.
    EVP_EncryptFinal_ex(ctx, at + written, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(written + last);
    return out;
}

// An envelope with a valid tag around any header and ciphertext.
QByteArray envelopeBytes(const TvListsKeys& keys, char version, char type, const QByteArray& cipherText,
                         bool idInTag = true)
{
    QByteArray body = QByteArray(1, version) + QByteArray(1, type) + kIv + cipherText;
    // The tag covers the id as Latin-1 followed by the whole body, header and IV included. The id
    // itself is not sent, so leaving it out here gives an envelope that looks complete but has the
    // wrong tag.
    return body + hmacSha256(keys.macKey, {idInTag ? keys.id.toLatin1() : QByteArray(), body});
}

QString text(const QByteArray& envelope)
{
    return QString::fromLatin1(envelope.toBase64());
}

// Fills with spaces to 256 bytes, as the stored envelope was made. The JSON must not be longer
// than that, or the fill count turns negative.
QByteArray padded(QByteArray json)
{
    return json + QByteArray(256 - json.size(), ' ');
}

// Takes the bytes by value, so the caller's envelope stays intact for the next row. Exactly one
// bit changes: the type byte 2 becomes 6.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x04);
    return bytes;
}

} // namespace

// The id is 32 hex digits, 16 bytes, while both keys are 32 bytes. The RFC case asks for 42 bytes,
// more than one SHA-256 output, so it also covers the second expand round that the 32-byte keys
// never reach.
TEST(TvListsKeysTest, DerivesTheKnownKeysThroughHkdf)
{
    const TvListsKeys keys = TvListsKeys::derive(kPairingKey);
    EXPECT_EQ(keys.id, QStringLiteral("37c1096922b88016c4049e93853484df"));
    EXPECT_EQ(keys.encKey.toHex(), "9ca8668252e97ea83dba566e1274049a8ff8a843ab301850daa7b8d1bb1b3e61");
    EXPECT_EQ(keys.macKey.toHex(), "6b1070ffa949e1802830bc3a3114194020f55d5c98642a9f06e47e7569c0f642");
    // URL-safe Base64 of the 16 key bytes without "=". In a URL it stands after "#", a part that
    // browsers do not send to the server.
    EXPECT_EQ(keys.fragment(), QStringLiteral("AAECAwQFBgcICQoLDA0ODw"));
    EXPECT_EQ(keys.qrUrl(QStringLiteral("https://tv.example/p/x")),
              QStringLiteral("https://tv.example/p/x#AAECAwQFBgcICQoLDA0ODw"));

    // RFC 5869, test case 1, through the same call.
    EXPECT_EQ(hkdfSha256(QByteArray(22, 0x0b), QByteArray::fromHex("000102030405060708090a0b0c"),
                         QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
                  .toHex(),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");

    // One byte less and one byte more than the 16 that derive accepts.
    EXPECT_THROW(TvListsKeys::derive(QByteArray(15, 'k')), std::invalid_argument);
    EXPECT_THROW(TvListsKeys::derive(QByteArray(17, 'k')), std::invalid_argument);
}

TEST(TvListsKeysTest, FreshKeysHaveTheirFixedShapes)
{
    const QRegularExpression hexId(QStringLiteral("^[0-9a-f]{32}$"));
    const QRegularExpression fragment(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
    const TvListsKeys first = TvListsKeys::generate();
    // Repeated because the keys are random: a wrong alphabet or a lost leading zero would show up
    // only in some of them. 16 bytes are 128 bits, hence 22 characters of 6 bits.
    for (int i = 0; i < 50; ++i) {
        const TvListsKeys keys = TvListsKeys::generate();
        EXPECT_EQ(keys.key.size(), 16);
        EXPECT_TRUE(hexId.match(keys.id).hasMatch()) << keys.id.toStdString();
        EXPECT_TRUE(fragment.match(keys.fragment()).hasMatch()) << keys.fragment().toStdString();
        // Deriving again from the bare key must give the same MAC key, since the fragment carries
        // nothing but that key to the other side.
        EXPECT_EQ(TvListsKeys::derive(keys.key).macKey, keys.macKey);
    }
    EXPECT_NE(TvListsKeys::generate().key, first.key);
}

TEST(TvListsCryptoTest, SealsAndOpensTheKnownEnvelope)
{
    const TvListsKeys keys = TvListsKeys::derive(kPairingKey);
    // Only a fixed IV makes the output repeatable, so the stored text can be compared in full.
    EXPECT_EQ(TvListsCrypto::sealWithIv(keys, TvListsEnvelopeType::changes, kChangesJson, kIv),
              kSealedChanges);
    const QJsonObject opened = TvListsCrypto::open(keys, kSealedChanges);
    // Compared as documents, so spacing and key order do not matter.
    EXPECT_EQ(QJsonDocument(opened), QJsonDocument::fromJson(kChangesJson));

    // Random IVs: two seals of one text differ, and both open.
    const QString a = TvListsCrypto::seal(keys, TvListsEnvelopeType::changes, kChangesJson);
    const QString b = TvListsCrypto::seal(keys, TvListsEnvelopeType::changes, kChangesJson);
    EXPECT_NE(a, b);
    EXPECT_EQ(TvListsCrypto::open(keys, b), opened);

    // Multi-byte text survives, and the spaces of the padding are not part of it.
    const QByteArray accented =
        R"({"t":"changes","cid":"00000000","ops":[{"op":"rename","name":"Señal ✓"}]}  )";
    const QJsonObject read =
        TvListsCrypto::open(keys, TvListsCrypto::seal(keys, TvListsEnvelopeType::changes, accented));
    EXPECT_EQ(read[QStringLiteral("ops")][0][QStringLiteral("name")].toString(), QStringLiteral("Señal ✓"));
}

TEST(TvListsCryptoTest, PadsTheTextToWholeBlocksOf256Bytes)
{
    const TvListsKeys keys = TvListsKeys::generate();
    // The padded text grows in steps of 256, and an empty text still takes one step. For 257
    // bytes: 512 of text, 16 of PKCS#7 and 50 of header, IV and tag make 578.
    const struct {
        qsizetype json;
        qsizetype envelope;
    } rows[] = {{0, 322}, {1, 322}, {256, 322}, {257, 578}, {512, 578}, {513, 834}};
    for (const auto& row : rows) {
        // A run of x is not JSON, so this also shows that seal does not check the text it is
        // given.
        const QString sealed =
            TvListsCrypto::seal(keys, TvListsEnvelopeType::state, QByteArray(row.json, 'x'));
        EXPECT_EQ(QByteArray::fromBase64(sealed.toLatin1()).size(), row.envelope) << row.json;
        if (row.envelope == 322) {
            // 322 bytes need 108 groups of three, each written as four characters.
            EXPECT_EQ(sealed.size(), 432);
        }
    }
}

TEST(TvListsCryptoTest, RefusesEachFaultWithItsOwnCode)
{
    const TvListsKeys keys = TvListsKeys::derive(kPairingKey);
    const QByteArray good = QByteArray::fromBase64(kSealedChanges.toLatin1());
    // Drops the 18 bytes of version, type and IV in front and the 32 bytes of tag behind.
    const QByteArray goodCipher = good.mid(18, good.size() - 50);
    // Everything up to the JSON is valid here, so the code that comes back can only concern the
    // text itself.
    const auto sealedJson = [&](const QByteArray& json) {
        return text(envelopeBytes(keys, 1, 2, aesCbc(keys, padded(json), true)));
    };

    // Each row spoils one thing, except the one with version 2 and type 3, which shows that the
    // version is reported first. Byte 1 is the type, 9 lies in the IV and 100 in the ciphertext.
    // 65 bytes is one short of the smallest envelope, 50 plus one block of 16. In the padding row
    // the last plain byte is 'x', 120, which is no valid PKCS#7 count.
    const struct {
        const char* name;
        // The NUL row is joined from pieces because a C string would end at that byte, and "\x01"
        // is split from "b" because the escape would otherwise swallow the b as a hex digit.
        QString text;
        // "json" means the text cannot be read at all; "content" means it is valid JSON but not an
        // object whose t is "changes". The control character inside an array gives "json", so the
        // text is checked before its shape.
        const char* code;
    } rows[] = {
        {"bad character", QStringLiteral("AQK!") + kSealedChanges.mid(4), "base64"},
        {"white space", kSealedChanges.left(100) + QLatin1Char(' ') + kSealedChanges.mid(100), "base64"},
        {"escaped percent sign", QStringLiteral("%25") + kSealedChanges, "base64"},
        {"65 bytes", text(QByteArray(65, 1)), "length"},
        {"n - 50 not whole blocks", text(good + QByteArray(8, 0)), "length"},
        {"last byte cut", text(good.chopped(1)), "length"},
        {"over a MiB", QString(TvListsCrypto::maxEnvelopeText + 4, QLatin1Char('A')), "length"},
        {"version 2 before type", text(envelopeBytes(keys, 2, 3, goodCipher)), "version"},
        {"type 3 with a valid tag", text(envelopeBytes(keys, 1, 3, goodCipher)), "type"},
        {"flipped header bit", text(flipped(good, 1)), "type"},
        {"flipped IV bit", text(flipped(good, 9)), "tag"},
        {"flipped ciphertext bit", text(flipped(good, 100)), "tag"},
        {"flipped tag bit", text(flipped(good, good.size() - 1)), "tag"},
        {"tag without the id", text(envelopeBytes(keys, 1, 2, goodCipher, false)), "tag"},
        {"another pairing",
         TvListsCrypto::seal(TvListsKeys::generate(), TvListsEnvelopeType::changes, kChangesJson), "tag"},
        {"bad padding", text(envelopeBytes(keys, 1, 2, aesCbc(keys, QByteArray(32, 'x'), false))), "padding"},
        {"bad UTF-8", sealedJson("{\"t\":\"changes\",\"x\":\"\xff\"}"), "json"},
        {"encoded surrogate", sealedJson("{\"t\":\"changes\",\"x\":\"\xed\xa0\x80\"}"), "json"},
        {"not JSON", sealedJson("{\"t\":\"changes\""), "json"},
        {"two values", sealedJson("{\"t\":\"changes\"},{}"), "json"},
        {"raw control character in a text", sealedJson("{\"t\":\"changes\",\"x\":\"a\x01" "b\"}"), "json"},
        {"raw NUL in a key", sealedJson(QByteArray("{\"t\":\"changes\",\"") + '\0' + "\":1}"), "json"},
        {"raw control character in an array", sealedJson("[\"\x1f\"]"), "json"},
        {"array", sealedJson("[{\"t\":\"changes\"}]"), "content"},
        {"bare text", sealedJson("\"changes\""), "content"},
        {"a state", sealedJson("{\"t\":\"state\"}"), "content"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(openCode(keys, row.text), QLatin1String(row.code)) << row.name;

    // 66 bytes with a valid tag pass the length check and fail later.
    const QString smallest = text(envelopeBytes(keys, 1, 2, QByteArray(16, 'c')));
    // The block decrypts to noise. Usually its last byte is no valid padding; if it happens to be,
    // what remains is at most 15 bytes that are not JSON.
    EXPECT_TRUE(openCode(keys, smallest) == QLatin1String("padding") ||
                openCode(keys, smallest) == QLatin1String("json"));
    // An empty plain text encrypts to one full block of padding. It passes the tag and padding
    // checks and fails because no text is left to parse.
    EXPECT_EQ(openCode(keys, text(envelopeBytes(keys, 1, 2, aesCbc(keys, {}, true)))), QLatin1String("json"));
}

TEST(TvListsCryptoTest, AcceptsUrlSafeUnpaddedAndEscapedForms)
{
    const TvListsKeys keys = TvListsKeys::derive(kPairingKey);
    QString urlSafe = kSealedChanges;
    urlSafe.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    // Without both characters in the sample, the replacements would change nothing and the test
    // would prove nothing.
    ASSERT_TRUE(urlSafe.contains(QLatin1Char('-')) && urlSafe.contains(QLatin1Char('_')));
    QString escaped = kSealedChanges;
    // One escape has an upper-case hex digit and the other a lower-case one, so both spellings are
    // covered.
    escaped.replace(QLatin1String("+"), QLatin1String("%2B"))
        .replace(QLatin1String("/"), QLatin1String("%2f"));
    escaped.replace(QLatin1String("="), QLatin1String("%3D"));

    // 322 bytes leave two "=" at the end. The forms cover both of them, none, escaped ones and
    // just one; the last eight characters in the failure message tell the forms apart.
    for (const QString& form : {urlSafe, urlSafe.chopped(2), escaped, kSealedChanges.chopped(1)})
        EXPECT_EQ(openCode(keys, form), QLatin1String("accepted")) << form.right(8).toStdString();
}
