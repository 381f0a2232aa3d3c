/*
 * Checks the small JSON file by which a pop-out window shows that it is alive: the exact bytes
 * written, the instant read back, the permissions of file and folder, and the contents that count
 * as no presence. The tests call PopOutPresence::write and read directly on files below the
 * fixture's temporary folder, so no window or process takes part.
 */
#include "app/player/pop_out_presence.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

class PopOutPresenceTest : public TempDirTest {};

TEST_F(PopOutPresenceTest, WritesUrlThenTimeAndReadsTheInstantBack)
{
    // The offset and the milliseconds both matter: 10:00:00.250+02:00 must come out as
    // 08:00:00.250Z, so text kept in local time or cut to whole seconds fails the byte comparison.
    const QDateTime time = QDateTime::fromString("2025-03-01T10:00:00.250+02:00", Qt::ISODateWithMs);
    const QString file = path("presence/window_0.json");
    ASSERT_TRUE(PopOutPresence::write(file, "http://h/1.ts", time));
    EXPECT_EQ(readFile("presence/window_0.json"),
              QByteArray(R"({"url":"http://h/1.ts","updatedAt":"2025-03-01T08:00:00.250Z"})"));
    const auto presence = PopOutPresence::read(file);
    ASSERT_TRUE(presence);
    EXPECT_EQ(presence->updatedAt, time);
    EXPECT_EQ(presence->updatedAt.timeSpec(), Qt::UTC);

    // Replaced whole, no temporary file left beside it.
    ASSERT_TRUE(PopOutPresence::write(file, "http://h/1.ts", time.addSecs(2)));
    EXPECT_EQ(PopOutPresence::read(file)->updatedAt, time.addSecs(2));
    EXPECT_EQ(QDir(path("presence")).entryList(QDir::Files), QStringList{"window_0.json"});
}

TEST_F(PopOutPresenceTest, OnlyTheUserCanReadIt)
{
    // The folders are not made beforehand, so write has to create them, and the mode checked below
    // is the one it gave them.
    const QString file = path("made/here/window_1.json");
    ASSERT_TRUE(PopOutPresence::write(file, "http://user:pass@h/1.ts", QDateTime::currentDateTimeUtc()));
    // User, group and others, as the file's mode bits 0600 and 0700.
    EXPECT_EQ(QFile::permissions(file) & 0x0777, 0x0600);
    // Qt also reports owner bits, in 0x7000; the mask drops them and keeps user, group and others.
    EXPECT_EQ(QFile::permissions(path("made/here")) & 0x0777, 0x0700);
    // Permissions of a file written before by someone else's rules are tightened on replacement.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(PopOutPresence::write(file, "u", QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(QFile::permissions(file) & 0x0777, 0x0600);
}

TEST_F(PopOutPresenceTest, AnythingButAPresenceReadsAsNone)
{
    const QByteArray rows[] = {
        R"({"url":"u","updatedAt":"2025-03-01T08:00:00.25)",
        R"({"url":"u","updatedAt":"yesterday"})",
        R"({"url":"u"})",
        R"({"url":"u","updatedAt":12})",
        R"({"url":5,"updatedAt":"2025-03-01T08:00:00Z"})",
        R"({"updatedAt":"2025-03-01T08:00:00Z"})",
        R"(["u","2025-03-01T08:00:00Z"])",
        "",
        QByteArray(PopOutPresence::maxFileSize + 1, ' '),
    };
    for (const QByteArray& bytes : rows) {
        SCOPED_TRACE(bytes.left(60).constData());
        EXPECT_FALSE(PopOutPresence::read(writeFile("p.json", bytes)));
    }
    EXPECT_FALSE(PopOutPresence::read(path("missing.json")));
    // A folder in place of the file gives none, like the missing file above.
    EXPECT_FALSE(PopOutPresence::read(path()));
    // An empty url still makes a presence, and so does a time without milliseconds.
    EXPECT_TRUE(
        PopOutPresence::read(writeFile("ok.json", R"({"url":"","updatedAt":"2025-03-01T08:00:00Z"})")));
}
