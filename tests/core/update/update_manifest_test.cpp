#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/update/update_manifest.h"
#include "core/update/update_public_keys.h"
#include "core/update/update_release.h"
#include "tests/support/ed25519_test_key.h"

namespace {

const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QJsonObject goodEntry()
{
    return QJsonObject{{"version", "1.3.0"}, {"file", "Vexilon-1.3.0-x86_64.AppImage"},
                       {"sha256", digest},   {"size", 104857600},
                       {"kid", "2026-12"},   {"sig", "AAAA"}};
}

QJsonValue json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

} // namespace

TEST(UpdateRelease, AcceptsOnlySafeNamesDigestsAndSizes)
{
    struct Case {
        const char* member;
        QJsonValue value;
        bool accepted;
    };
    const Case cases[] = {
        {"size", 0, false},
        {"size", -5, false},
        {"size", 419430401, false},
        {"size", 419430400, true},
        {"size", 1, true},
        {"size", 1.5, false},
        {"size", 1e20, false},
        {"size", "100", false},
        {"size", QJsonValue(), false},
        {"sha256", digest.toUpper(), false},
        {"sha256", digest.left(63), false},
        {"sha256", digest + u'0', false},
        {"file", ".Vexilon.exe", false},
        {"file", "dir/Vexilon.exe", false},
        {"file", "..\\Vexilon.exe", false},
        {"file", "Vexilon.msi", false},
        {"file", "Vexilon.EXE", false},
        {"file", "Vexilon.appimage", false},
        {"file", ".exe", false},
        {"file", "Vexilon-setup_1.3.0.exe", true},
        {"file", "Vexilon.dmg", true},
        {"file", QString(100, u'a') + ".exe", true},
        {"file", QString(101, u'a') + ".exe", false},
        {"file", "Vexílon.exe", false},
        {"version", 130, false},
        {"kid", QJsonValue(), false},
        {"sig", QJsonArray(), false},
        {"version", "not a version", true}, // the version is parsed by the manifest, not here
    };
    for (const Case& c : cases) {
        QJsonObject entry = goodEntry();
        if (c.value.isNull())
            entry.remove(QLatin1String(c.member));
        else
            entry.insert(QLatin1String(c.member), c.value);
        EXPECT_EQ(UpdateRelease::tryParse(entry).has_value(), c.accepted)
            << c.member << " = "
            << QJsonDocument(QJsonObject{{"v", c.value}}).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_FALSE(UpdateRelease::tryParse(QJsonValue("text")));
    EXPECT_FALSE(UpdateRelease::tryParse(json(R"([1, 2])")));
    EXPECT_FALSE(UpdateRelease::tryParse(json(
        R"({"version":"1.3.0","file":"a.exe","sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","size":10.25,"kid":"k","sig":"s"})")));
}

TEST(UpdateRelease, JsonFormAddressAndSignedMessage)
{
    const UpdateRelease release = *UpdateRelease::tryParse(goodEntry());
    EXPECT_EQ(release.toJson(), goodEntry());
    EXPECT_EQ(UpdateRelease::tryParse(release.toJson()), release);

    EXPECT_EQ(release.url(QUrl("https://updates.example:8443/base/path?q=1#f")),
              QUrl("https://updates.example:8443/download/Vexilon-1.3.0-x86_64.AppImage"));
    EXPECT_EQ(release.url(QUrl("https://updates.example")).toString(),
              QStringLiteral("https://updates.example/download/Vexilon-1.3.0-x86_64.AppImage"));

    EXPECT_EQ(release.message(), QByteArray(updateSignaturePrefix) + "\nlinux\n1.3.0\n" +
                                     "Vexilon-1.3.0-x86_64.AppImage\n" + digest.toLatin1() + "\n104857600");
    EXPECT_EQ(QByteArray(updateSignaturePrefix).size(), 15);
}

class SignedRelease : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys.insert(QStringLiteral("2031-04"), signer.publicKey());
        release = *UpdateRelease::tryParse(goodEntry());
        release.kid = QStringLiteral("2031-04");
        release.sig = signer.signBase64Url(release.message());
    }

    Ed25519TestKey signer;
    UpdatePublicKeys keys;
    UpdateRelease release;
};

TEST_F(SignedRelease, GoodSignatureVerifiesWithOrWithoutPadding)
{
    EXPECT_TRUE(release.verify(keys));
    UpdateRelease padded = release;
    padded.sig += QStringLiteral("==");
    EXPECT_TRUE(padded.verify(keys));
}

TEST_F(SignedRelease, AnyChangedFieldOrUnknownKeyFails)
{
    const std::function<void(UpdateRelease&)> changes[] = {
        [](UpdateRelease& r) { r.version = QStringLiteral("1.3.1"); },
        [](UpdateRelease& r) { r.version = QStringLiteral("v1.3.0"); },
        [](UpdateRelease& r) { r.file[0] = u'W'; },
        [](UpdateRelease& r) { r.sha256[63] = u'e'; },
        [](UpdateRelease& r) { r.size += 1; },
        [](UpdateRelease& r) { r.kid = QStringLiteral("2031-05"); },
        [](UpdateRelease& r) { r.sig[10] = r.sig[10] == u'A' ? u'B' : u'A'; },
        [](UpdateRelease& r) { r.sig.chop(4); },
        [](UpdateRelease& r) { r.sig += QStringLiteral("AAAA"); },
        [](UpdateRelease& r) { r.sig[5] = u'+'; },
        [](UpdateRelease& r) { r.sig[5] = u'é'; },
        [](UpdateRelease& r) { r.sig.clear(); },
    };
    int index = 0;
    for (const auto& change : changes) {
        UpdateRelease changed = release;
        change(changed);
        EXPECT_FALSE(changed.verify(keys)) << "change " << index;
        ++index;
    }
    // a key of the right id but another pair, and a key of the wrong length
    UpdatePublicKeys other{{release.kid, Ed25519TestKey().publicKey()}};
    EXPECT_FALSE(release.verify(other));
    other[release.kid] = signer.publicKey().left(31);
    EXPECT_FALSE(release.verify(other));
    EXPECT_FALSE(release.verify(updatePublicKeys()));
}

TEST(UpdatePublicKeys, HoldsOneMonthKeyOfThirtyTwoBytes)
{
    const UpdatePublicKeys& keys = updatePublicKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}$").match(keys.cbegin().key()).hasMatch());
    EXPECT_EQ(keys.cbegin().value().size(), 32);
    EXPECT_EQ(&updatePublicKeys(), &keys);
}

TEST(UpdateManifest, RejectsWrongShapesAsAWhole)
{
    const char* rejected[] = {
        R"({"schema": 2, "platforms": {}})",
        R"({"schema": "1", "platforms": {}})",
        R"({"platforms": {}})",
        R"({"schema": 1})",
        R"({"schema": 1, "platforms": []})",
        R"({"schema": 1, "platforms": "linux"})",
        R"([{"schema": 1, "platforms": {}}])",
    };
    for (const char* text : rejected)
        EXPECT_FALSE(UpdateManifest::tryParse(json(text))) << text;
    EXPECT_FALSE(UpdateManifest::tryParse(QJsonValue()));
    EXPECT_TRUE(UpdateManifest::tryParse(json(R"({"schema": 1.0, "platforms": {}})")));
}

TEST(UpdateManifest, KeepsVersionsReleasesAndMinimumsThatAreValid)
{
    QJsonObject badDigest = goodEntry();
    badDigest.insert("version", "2.0.0");
    badDigest.insert("sha256", digest.toUpper());
    const QJsonObject platforms{
        {"linux", goodEntry()},
        {"windows", badDigest},
        {"macos", QJsonObject{{"version", "1.1.0"}}},
        {"android", QJsonObject{{"version", "latest"}, {"file", "x.exe"}}},
        {"tv", QJsonObject{{"version", 3}}},
        {"web", "1.0.0"},
    };
    const QJsonObject root{
        {"schema", 1},
        {"platforms", platforms},
        {"minimum", QJsonObject{{"linux", "v1.1.0-rc.2"}, {"windows", 12}, {"macos", "old"}}},
    };

    const auto manifest = UpdateManifest::tryParse(root);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->versions.keys(), (QStringList{"linux", "macos", "windows"}));
    EXPECT_EQ(manifest->versions.value("windows").toString(), QStringLiteral("2.0.0"));
    EXPECT_EQ(manifest->releases.keys(), QStringList{"linux"});
    EXPECT_EQ(manifest->releases.value("linux"), *UpdateRelease::tryParse(goodEntry()));
    EXPECT_EQ(manifest->minimums.keys(), QStringList{"linux"});
    EXPECT_EQ(manifest->minimums.value("linux").toString(), QStringLiteral("1.1.0-pre"));

    QJsonObject noMinimum = root;
    noMinimum.insert("minimum", QJsonArray{"1.0.0"});
    EXPECT_TRUE(UpdateManifest::tryParse(noMinimum)->minimums.isEmpty());
}

TEST(UpdateManifest, NewerThanLooksAtThisPlatformOnly)
{
    QJsonObject windows = goodEntry();
    windows.insert("version", "9.0.0");
    const auto manifest = UpdateManifest::tryParse(
        QJsonObject{{"schema", 1}, {"platforms", QJsonObject{{"linux", goodEntry()}, {"windows", windows}}}});
    ASSERT_TRUE(manifest);
    struct Case {
        const char* current;
        bool newer;
    };
    for (const Case c :
         {Case{"1.2.9", true}, Case{"1.3.0-beta", true}, Case{"1.3.0", false}, Case{"1.4.0", false}}) {
        const auto newer = manifest->newerThan(*AppVersion::tryParse(QString::fromLatin1(c.current)));
        EXPECT_EQ(newer.has_value(), c.newer) << c.current;
        if (newer) {
            EXPECT_EQ(newer->toString(), QStringLiteral("1.3.0"));
        }
    }
    const auto windowsOnly = UpdateManifest::tryParse(
        QJsonObject{{"schema", 1}, {"platforms", QJsonObject{{"windows", windows}}}});
    EXPECT_FALSE(windowsOnly->newerThan(*AppVersion::tryParse(QStringLiteral("0.1.0"))));
}
