/*
 * Checks a key-value store kept in one JSON file, and an in-memory one, through the coroutine
 * tasks their writes return. A file test opens a store on a path in its temporary directory,
 * writes through it, then compares the values the store answers with the bytes on disk or with
 * what a second store reads from the same path. A write shows in the store as soon as it is
 * called, while its save ends only with the task, so a test that looks between the two holds the
 * task and runs it later.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app/stores/file_key_value_store.h"
#include "app/stores/memory_store.h"
#include "core/util/io_error.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
// Wrapped in an optional to match what getString returns, so empty text stays distinct from an
// absent key, which is nullopt.
std::optional<QString> text(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

class FileKeyValueStoreTest : public TempDirTest {
protected:
    std::shared_ptr<FileKeyValueStore> openStore(const QString& name = QStringLiteral("store.json"))
    {
        return runTask(FileKeyValueStore::open(path(name)));
    }
};

TEST_F(FileKeyValueStoreTest, WritesAreVisibleAtOnceAndSavedInCallOrder)
{
    auto store = openStore();
    QCoro::Task<void> first = store->setString(QStringLiteral("b"), QStringLiteral("1"));
    EXPECT_EQ(store->getString(QStringLiteral("b")), text("1"));
    QCoro::Task<void> second = store->setString(QStringLiteral("a"), QStringLiteral("2"));
    QCoro::Task<void> third = store->setString(QStringLiteral("b"), QStringLiteral("3"));
    EXPECT_EQ(store->getString(QStringLiteral("a")), text("2"));
    EXPECT_EQ(store->getString(QStringLiteral("b")), text("3"));
    // The file is compared only once all three tasks have ended; before that it could hold an
    // earlier state.
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    // Compact UTF-8 JSON, keys in the order they were first set, the newest values.
    EXPECT_EQ(readFile(QStringLiteral("store.json")), QByteArray(R"({"b":"3","a":"2"})"));
    EXPECT_FALSE(exists(QStringLiteral("store.json.tmp")));

    auto reopened = openStore();
    EXPECT_EQ(reopened->getString(QStringLiteral("a")), text("2"));
    EXPECT_EQ(reopened->getString(QStringLiteral("b")), text("3"));
    EXPECT_EQ(reopened->getString(QStringLiteral("c")), std::nullopt);
}

TEST_F(FileKeyValueStoreTest, RemovingAnAbsentKeyWritesNothing)
{
    auto store = openStore();
    QCoro::Task<void> removal = store->remove(QStringLiteral("missing"));
    // Asked before runTask, which would wait for a pending task and so hide that there was one.
    EXPECT_TRUE(removal.isReady());
    runTask(std::move(removal));
    EXPECT_FALSE(exists(QStringLiteral("store.json")));

    // Two keys are saved so that removing one leaves a file with known content to compare.
    runTask(store->setString(QStringLiteral("k"), QStringLiteral("v")));
    runTask(store->setString(QStringLiteral("j"), QStringLiteral("w")));
    QCoro::Task<void> present = store->remove(QStringLiteral("k"));
    EXPECT_EQ(store->getString(QStringLiteral("k")), std::nullopt);
    runTask(std::move(present));
    EXPECT_EQ(readFile(QStringLiteral("store.json")), QByteArray(R"({"j":"w"})"));
}

TEST_F(FileKeyValueStoreTest, TakesOnlyTextMembersOfAnObject)
{
    struct Case {
        const char* content;
        QStringList keys;
    };
    // The first object has seven members, but only "a" and "b" hold text. The number, object,
    // list, boolean and null are skipped without failing the open, and the nested "c" does not
    // surface as a key.
    const Case cases[] = {
        {R"({"a":"x","n":5,"b":"y","o":{"c":"z"},"l":["w"],"t":true,"z":null})", {"a", "b"}},
        {"\xEF\xBB\xBF{\"a\":\"x\"}", {"a"}}, // a byte-order mark is tolerated
    };
    for (const Case& c : cases) {
        writeFile(QStringLiteral("store.json"), c.content);
        auto store = openStore();
        QStringList keys = store->values().keys();
        // Sorted so that the comparison does not depend on the order keys() gives.
        keys.sort();
        EXPECT_EQ(keys, c.keys) << c.content;
    }
}

// An empty file is refused, whereas an absent one opens as an empty store. The first content is a
// well-formed object except for two bytes that are not UTF-8.
TEST_F(FileKeyValueStoreTest, OpenFailsOnContentThatIsNotAUtf8JsonObject)
{
    // JSON that is not an object fails too: saving over it would lose it unseen.
    for (const char* content : {"{\"a\":\"\xFF\xFE\"}", "not json", "{\"a\":", "", R"(["a","b"])", "42", R"("text")"}) {
        writeFile(QStringLiteral("store.json"), content);
        EXPECT_THROW(openStore(), IoError) << content;
    }
}

TEST_F(FileKeyValueStoreTest, EveryTextReadsBackUnchanged)
{
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("quote\"back\\slash"), QStringLiteral("line\nfeed\ttab\r\b\f")},
        {QStringLiteral("control"), QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F)},
        {QStringLiteral("ñandú"), QStringLiteral("Привет · 日本 · 🎬")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("json"), QStringLiteral(R"([{"id":"A1","url":"http://h/x?a=1&b=2"}])")},
    };
    auto store = openStore();
    for (const auto& [key, value] : entries)
        runTask(store->setString(key, value));
    // Parsed by Qt as well as by the store, so an escaping mistake shared by the store's writer
    // and reader would still show.
    const QJsonObject parsed = QJsonDocument::fromJson(readFile(QStringLiteral("store.json"))).object();
    EXPECT_EQ(parsed.size(), entries.size());
    auto reopened = openStore();
    for (const auto& [key, value] : entries) {
        EXPECT_EQ(reopened->getString(key), value) << key.toStdString();
        EXPECT_EQ(parsed.value(key).toString(), value) << key.toStdString();
    }
}

TEST_F(FileKeyValueStoreTest, AFailedSaveFailsItsWriteKeepsTheValueAndLaterSavesStillRun)
{
    // A regular file at the folder's path makes every save below it fail until it is removed, yet
    // opening the store succeeds.
    writeFile(QStringLiteral("folder"), "a file where the store's folder should be");
    auto store = openStore(QStringLiteral("folder/store.json"));
    QCoro::Task<void> failing = store->setString(QStringLiteral("a"), QStringLiteral("1"));
    QCoro::Task<void> queued = store->setString(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_THROW(runTask(std::move(failing)), IoError);
    // The queued save fails with its own error instead of being dropped after the first failure.
    EXPECT_THROW(runTask(std::move(queued)), IoError);
    EXPECT_EQ(store->getString(QStringLiteral("a")), text("1"));

    QFile::remove(path(QStringLiteral("folder")));
    // One successful save writes the whole map, so "a" and "b" reach the disk along with "c", in a
    // folder that did not exist before.
    runTask(store->setString(QStringLiteral("c"), QStringLiteral("3")));
    EXPECT_EQ(readFile(QStringLiteral("folder/store.json")), QByteArray(R"({"a":"1","b":"2","c":"3"})"));
}

TEST(MemoryStore, CompletesAtOnce)
{
    MemoryStore store;
    QCoro::Task<void> set = store.setString(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(set.isReady());
    EXPECT_EQ(store.getString(QStringLiteral("k")), text("v"));
    QCoro::Task<void> removal = store.remove(QStringLiteral("k"));
    EXPECT_TRUE(removal.isReady());
    EXPECT_EQ(store.getString(QStringLiteral("k")), std::nullopt);
}

TEST_F(FileKeyValueStoreTest, ATextThatBeginsWithAByteOrderMarkReadsBackWhole)
{
    // The mark stands at both ends because a decoder that takes a leading one for an encoding
    // signature would drop the first and keep the last.
    const QString value = QStringLiteral("\uFEFFv\uFEFF");
    auto store = openStore();
    runTask(store->setString(QStringLiteral("\uFEFFk"), value));
    auto reopened = openStore();
    EXPECT_EQ(reopened->getString(QStringLiteral("\uFEFFk")), value);

    // A file whose strings hold the mark raw, as other writers leave it.
    writeFile(QStringLiteral("raw.json"), "\xEF\xBB\xBF{\"k\":\"\xEF\xBB\xBFv\"}");
    // The three bytes before the brace belong to the file and are skipped; the same three inside
    // the string belong to the value and stay.
    auto raw = openStore(QStringLiteral("raw.json"));
    EXPECT_EQ(raw->getString(QStringLiteral("k")), QStringLiteral("\uFEFFv"));
}
