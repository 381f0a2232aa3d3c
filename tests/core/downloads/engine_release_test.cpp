/*
 * Checks the manifest entry of a converter build from JSON to a verified signature. tryParse
 * checks the form of the entry, message builds the text to be signed for one platform from the
 * parsed fields, and verify checks the signature over that text with the key the entry names. A
 * gzip entry carries a second digest and size for the unpacked program, and those take part in
 * both its parsing and its message. The fields must be final before signing, since a later change
 * to a signed one breaks the signature.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/downloads/engine_release.h"
#include "core/update/update_release.h"
#include "tests/support/ed25519_test_key.h"

namespace {

// Two different digests, each 64 lower-case hex digits, so a mix-up of the download with the
// unpacked program shows up in the comparisons.
const QString releaseDigest = QString(64, u'a');
const QString binaryDigest = QString(64, u'b');

// Well formed but not validly signed: tryParse looks only at the form, and the signature is left
// to verify.
QJsonObject plainEntry()
{
    return QJsonObject{{"version", "7.1"},
                       {"file", "ffmpeg-7.1-linux-x64"},
                       {"sha256", releaseDigest},
                       {"size", 999},
                       {"license", "LGPL-2.1-or-later"},
                       {"source", "https://example.invalid/src"},
                       {"kid", "k1"},
                       {"sig", "AAAA"}};
}

// The sha256 and size of the plain entry stay and go with the file as named; the two binary
// members describe the program that comes out of it.
QJsonObject gzipEntry()
{
    QJsonObject entry = plainEntry();
    entry["file"] = "ffmpeg-7.1-linux-x64.gz";
    entry["encoding"] = "gzip";
    entry["binarySha256"] = binaryDigest;
    entry["binarySize"] = 5000;
    return entry;
}

// Undefined removes the member, while Null stays in the entry as a JSON null, which is how the
// table can test an encoding of null.
QJsonObject entryWith(QJsonObject entry, const char* key, const QJsonValue& value)
{
    if (value.isUndefined())
        entry.remove(QLatin1String(key));
    else
        entry[QLatin1String(key)] = value;
    return entry;
}

} // namespace

TEST(EngineRelease, PlatformKeysFollowTheSystem)
{
    // System and processor are translated separately, such as winnt to windows and x86_64 to x64.
    // If either is not known there is no key at all, not a partly filled one.
    EXPECT_EQ(enginePlatformKeyFor(u"linux", u"x86_64"), "linux-x64");
    EXPECT_EQ(enginePlatformKeyFor(u"linux", u"arm64"), "linux-arm64");
    EXPECT_EQ(enginePlatformKeyFor(u"winnt", u"x86_64"), "windows-x64");
    EXPECT_EQ(enginePlatformKeyFor(u"darwin", u"arm64"), "macos-arm64");
    EXPECT_EQ(enginePlatformKeyFor(u"linux", u"i386"), std::nullopt);
    EXPECT_EQ(enginePlatformKeyFor(u"freebsd", u"x86_64"), std::nullopt);
}

TEST(EngineRelease, AcceptsOnlyWellFormedEntries)
{
    // Each row differs from an accepted entry in one member. The limits are inclusive: 150 * 1024
    // * 1024 = 157286400 is accepted and one byte more is not, and 314572801 is one byte above 300
    // * 1024 * 1024. Numbers must be whole and not text, and digests must be lower case. The
    // over-long name has 7 + 81 = 88 characters.
    const struct {
        const char* name;
        QJsonObject entry;
        bool accepted;
    } cases[] = {
        {"plain", plainEntry(), true},
        {"gzip", gzipEntry(), true},
        {"encoding null is plain", entryWith(plainEntry(), "encoding", QJsonValue::Null), true},
        {"largest size", entryWith(plainEntry(), "size", 157286400), true},
        {"size 0", entryWith(plainEntry(), "size", 0), false},
        {"one byte above 150 MiB", entryWith(plainEntry(), "size", 157286401), false},
        {"size as text", entryWith(plainEntry(), "size", "999"), false},
        {"size with a fraction", entryWith(plainEntry(), "size", 999.5), false},
        {"upper-case digest", entryWith(plainEntry(), "sha256", QString(64, u'A')), false},
        {"short digest", entryWith(plainEntry(), "sha256", QString(63, u'a')), false},
        {"file without the prefix", entryWith(plainEntry(), "file", "ffprobe-7.1"), false},
        {"file with a folder", entryWith(plainEntry(), "file", "ffmpeg-7/../../x"), false},
        {"file name too long", entryWith(plainEntry(), "file", "ffmpeg-" + QString(81, u'a')), false},
        {"GPL licence", entryWith(plainEntry(), "license", "GPL-3.0-or-later"), false},
        {"no source", entryWith(plainEntry(), "source", QJsonValue::Undefined), false},
        {"no signature", entryWith(plainEntry(), "sig", QJsonValue::Undefined), false},
        {"other encoding", entryWith(gzipEntry(), "encoding", "br"), false},
        {"gzip without binarySize", entryWith(gzipEntry(), "binarySize", QJsonValue::Undefined), false},
        {"gzip with a bad binary digest", entryWith(gzipEntry(), "binarySha256", "x"), false},
        {"binary above 300 MiB", entryWith(gzipEntry(), "binarySize", 314572801), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineRelease::tryParse(c.entry).has_value(), c.accepted) << c.name;
    }
    EXPECT_FALSE(EngineRelease::tryParse(QJsonValue("ffmpeg")));

    // Plain entries drop stray encoding members; the JSON form keeps the manifest's order.
    const auto plain = EngineRelease::tryParse(entryWith(plainEntry(), "binarySize", 5));
    ASSERT_TRUE(plain);
    // With no encoding, the stray binarySize of 5 is ignored and the entry is still accepted.
    EXPECT_FALSE(plain->binarySize);
    // Compared as text because the order of the members counts here, and a parsed QJsonObject
    // would have sorted them.
    EXPECT_EQ(plain->toJson(), "{\"version\":\"7.1\",\"file\":\"ffmpeg-7.1-linux-x64\",\"sha256\":\"" +
                                   releaseDigest.toLatin1() +
                                   "\",\"size\":999,\"license\":\"LGPL-2.1-or-later\",\"source\":"
                                   "\"https://example.invalid/src\",\"kid\":\"k1\",\"sig\":\"AAAA\"}");
    const auto gzip = EngineRelease::tryParse(gzipEntry());
    ASSERT_TRUE(gzip);
    // Reading the written form again must give an equal release, so nothing that equality looks at
    // is lost on the way.
    EXPECT_EQ(EngineRelease::tryParse(QJsonDocument::fromJson(gzip->toJson()).object()), gzip);
}

TEST(EngineRelease, ExecutableNamesAndSignedMessages)
{
    const auto gzip = EngineRelease::tryParse(gzipEntry());
    ASSERT_TRUE(gzip);
    // The .gz ending is removed for a gzip entry and .exe is added, on Linux too. A name that
    // already ends in .exe once .gz is gone does not get a second one.
    EXPECT_EQ(gzip->executableName(), "ffmpeg-7.1-linux-x64.exe");
    EXPECT_EQ(gzip->executableSha256(), binaryDigest);
    EXPECT_EQ(gzip->executableSize(), 5000);
    EXPECT_EQ(EngineRelease::tryParse(entryWith(gzipEntry(), "file", "ffmpeg-7.1.exe.gz"))->executableName(),
              "ffmpeg-7.1.exe");
    // The encoding decides, not the name: without it the .gz ending is an ordinary part of the
    // name and stays.
    const auto plain = EngineRelease::tryParse(entryWith(plainEntry(), "file", "ffmpeg-7.1.gz"));
    EXPECT_EQ(plain->executableName(), "ffmpeg-7.1.gz.exe");

    // One field per line, with no line break at the end. The platform is part of the text, which
    // ties a signature to one platform. The gzip form has its own first line and adds the
    // encoding, the binary digest and the binary size.
    EXPECT_EQ(plain->message("linux-x64"), "vexilo-ffmpeg-1\nlinux-x64\n7.1\nffmpeg-7.1.gz\n" +
                                               releaseDigest.toLatin1() + "\n999\nLGPL-2.1-or-later");
    EXPECT_EQ(gzip->message("linux-x64"), "vexilo-ffmpgz-1\nlinux-x64\n7.1\nffmpeg-7.1-linux-x64.gz\n" +
                                              releaseDigest.toLatin1() + "\n999\nLGPL-2.1-or-later\ngzip\n" +
                                              binaryDigest.toLatin1() + "\n5000");
    // The two prefixes differ but are equally long, so neither can be the beginning of the other.
    EXPECT_EQ(QByteArray(enginePlainSignaturePrefix).size(), 15);
    EXPECT_EQ(QByteArray(engineGzipSignaturePrefix).size(), 15);
}

TEST(EngineRelease, VerifiesItsOwnSignatureOnly)
{
    const Ed25519TestKey key;
    const UpdatePublicKeys keys{{"k1", key.publicKey()}};
    EngineRelease release = *EngineRelease::tryParse(gzipEntry());
    // Signed after parsing, because the message is made from the parsed fields. The signature is
    // not part of the message, so setting it does not change what was signed.
    release.sig = key.signBase64Url(release.message("linux-x64"));
    EXPECT_TRUE(release.verify("linux-x64", keys));
    EXPECT_FALSE(release.verify("linux-arm64", keys));
    // The same public key under another id does not help: the key is looked up by the kid of the
    // entry, here k1.
    EXPECT_FALSE(release.verify("linux-x64", UpdatePublicKeys{{"k2", key.publicKey()}}));
    EngineRelease changed = release;
    // A change from 5000 to 5001 alters the last line of the message, so the old signature no
    // longer fits.
    changed.binarySize = 5001;
    EXPECT_FALSE(changed.verify("linux-x64", keys));
    changed = release;
    // Text that cannot be decoded gives false like a wrong signature, not an exception.
    changed.sig = "not base64url!";
    EXPECT_FALSE(changed.verify("linux-x64", keys));

    // A program release signed with the same key never passes for a converter build.
    UpdateRelease update;
    update.version = release.version;
    update.file = QStringLiteral("ffmpeg-7.1.AppImage");
    update.sha256 = release.sha256;
    update.size = release.size;
    update.kid = QStringLiteral("k1");
    update.sig = key.signBase64Url(update.message());
    // Shows that the signature is good for the program release, so the refusal below is due to the
    // different message and not to a broken signature.
    ASSERT_TRUE(update.verify(keys));
    // Version, digest, size and kid already equal those of the program release, so once the file
    // and the signature are copied only the form of the message tells the two apart.
    EngineRelease replayed = *EngineRelease::tryParse(plainEntry());
    replayed.file = update.file;
    replayed.sig = update.sig;
    EXPECT_FALSE(replayed.verify(QString::fromLatin1(updatePlatformKey), keys));
}
