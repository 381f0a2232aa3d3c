#include "app/loading/xtream_categories_cache.h"

#include "core/util/gzip.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/mount.h>

using namespace std::chrono_literals;

namespace {

const QDateTime savedAt = QDateTime::fromString(QStringLiteral("2024-03-10T12:00:00Z"), Qt::ISODate);
constexpr std::chrono::seconds oneDay{86400};

XtreamCategories sampleCategories()
{
    return *XtreamCategories::fromJsonText(
        R"({"lo":["News","Sport"],"vo":["Drama"],"so":[],"l":{"1":"News","2":"Sport"},"v":{"7":"Drama"},)"
        R"("s":{},"vr":{"7":7.5},"sr":{},"va":{"7":1700000000},"sa":{}})");
}

class XtreamCategoriesCacheTest : public TempDirTest {
protected:
    std::optional<XtreamCategories> readAt(const QDateTime& now) const
    {
        return runTask(cache.read(QStringLiteral("h:8080"), oneDay, now));
    }

    FileXtreamCategoriesCache cache{path(QStringLiteral("cache/categories"))};
};

TEST_F(XtreamCategoriesCacheTest, FileIsNamedAfterTheSafeKeyAndHoldsVersionTimeAndCategories)
{
    const QString file = cache.pathFor(QStringLiteral("h:8080"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("categories_h_8080.json.gz"));

    runTask(cache.write(QStringLiteral("h:8080"), sampleCategories(), savedAt));

    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> json = gzipDecompress(stored.readAll());
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({"v":2,"t":"2024-03-10T12:00:00.000Z","c":)" + sampleCategories().toJson() + "}");
    EXPECT_FALSE(QFileInfo::exists(file + ".tmp"));
}

TEST_F(XtreamCategoriesCacheTest, CategoriesAreGivenOnlyWhileYoungerThanTheMaximumAge)
{
    runTask(cache.write(QStringLiteral("h:8080"), sampleCategories(), savedAt));

    const std::optional<XtreamCategories> fresh = readAt(savedAt.addSecs(23 * 3600));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->toJson(), sampleCategories().toJson());
    EXPECT_TRUE(readAt(savedAt));

    EXPECT_FALSE(readAt(savedAt.addSecs(25 * 3600)));
    EXPECT_FALSE(readAt(savedAt.addSecs(24 * 3600)));
    // Saved "in the future": the clock was set back since, so the age is unknown.
    EXPECT_FALSE(readAt(savedAt.addSecs(-60)));
    // Another panel has no file.
    EXPECT_FALSE(runTask(cache.read(QStringLiteral("other"), oneDay, savedAt)));
}

TEST_F(XtreamCategoriesCacheTest, DamagedOrForeignFilesGiveNothing)
{
    const QByteArray goodCategories = sampleCategories().toJson();
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"version 1", gzipCompress(R"({"v":1,"t":"2024-03-10T12:00:00Z","c":)" + goodCategories + "}")},
        {"version as text",
         gzipCompress(R"({"v":"2","t":"2024-03-10T12:00:00Z","c":)" + goodCategories + "}")},
        {"time not a date", gzipCompress(R"({"v":2,"t":"yesterday","c":)" + goodCategories + "}")},
        {"time missing", gzipCompress(R"({"v":2,"c":)" + goodCategories + "}")},
        {"no mapping", gzipCompress(R"({"v":2,"t":"2024-03-10T12:00:00Z","c":{"lo":["News"],"l":{}}})")},
        {"categories missing", gzipCompress(R"({"v":2,"t":"2024-03-10T12:00:00Z"})")},
        {"not an object", gzipCompress(R"([2,"2024-03-10T12:00:00Z"])")},
        {"not JSON", gzipCompress("v=2")},
        {"malformed UTF-8",
         gzipCompress(
             "{\"v\":2,\"t\":\"2024-03-10T12:00:00Z\",\"c\":{\"lo\":[\"N\xff\"],\"l\":{\"1\":\"N\xff\"}}}")},
        {"damaged gzip",
         gzipCompress(R"({"v":2,"t":"2024-03-10T12:00:00Z","c":)" + goodCategories + "}").chopped(6)},
        {"not gzip", R"({"v":2,"t":"2024-03-10T12:00:00Z","c":)" + goodCategories + "}"},
        {"empty", QByteArray()},
    };
    const QString file = cache.pathFor(QStringLiteral("h:8080"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("cache/categories/") + QFileInfo(file).fileName(), c.file);
        EXPECT_FALSE(readAt(savedAt.addSecs(60)));
    }

    // The same content, well formed, is read (the cases above fail for their own fault).
    writeFile(QStringLiteral("cache/categories/") + QFileInfo(file).fileName(),
              gzipCompress(R"({"v":2,"t":"2024-03-10T12:00:00Z","c":)" + goodCategories + "}"));
    EXPECT_TRUE(readAt(savedAt.addSecs(60)));
}

TEST_F(XtreamCategoriesCacheTest, FailedWriteLeavesThePreviousFile)
{
    const QString file = cache.pathFor(QStringLiteral("h:8080"));
    ASSERT_TRUE(FileXtreamCategoriesCache::writeFileSync(file, savedAt, sampleCategories()));
    const QByteArray before = readFile(QStringLiteral("cache/categories/categories_h_8080.json.gz"));

    // The folder's disk is full: nothing more can be written (a tmpfs needs root to mount).
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("cache/categories")));
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0) {
        writeFile(QStringLiteral("cache/categories/categories_h_8080.json.gz"), before);
        QFile filler(path(QStringLiteral("cache/categories/filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        EXPECT_FALSE(FileXtreamCategoriesCache::writeFileSync(file, savedAt.addSecs(5), sampleCategories()));
        runTask(cache.write(QStringLiteral("h:8080"), sampleCategories(), savedAt.addSecs(5)));
        EXPECT_EQ(readFile(QStringLiteral("cache/categories/categories_h_8080.json.gz")), before);
        // And no temporary file is left behind.
        EXPECT_EQ(QDir(QString::fromLocal8Bit(folder)).entryList(QDir::Files).size(), 2);
        ::umount2(folder.constData(), MNT_DETACH);
    }

    // A folder that cannot be made (a file stands in the way).
    writeFile(QStringLiteral("blocked"), "x");
    EXPECT_FALSE(FileXtreamCategoriesCache::writeFileSync(
        path(QStringLiteral("blocked/categories_x.json.gz")), savedAt, sampleCategories()));
}

TEST(NoXtreamCategoriesCacheTest, KeepsNothing)
{
    NoXtreamCategoriesCache cache;
    runTask(cache.write(QStringLiteral("h"), sampleCategories(), savedAt));
    EXPECT_FALSE(runTask(cache.read(QStringLiteral("h"), oneDay, savedAt)));
}

} // namespace
