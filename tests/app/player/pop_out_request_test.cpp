/*
 * Checks both ends of handing a channel to a pop-out window: the JSON that a request becomes, the
 * fields that reading accepts, repairs or rejects, and the command-line arguments that name the
 * request and presence files. Reading from the arguments also deletes the request's folder, so the
 * later tests build real folders and a link to show which ones may go. The presence path is judged
 * by its form alone, without files on disk.
 */
#include "app/player/pop_out_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

ChannelPtr makeChannel()
{
    ChannelFields channel;
    // The quotes and the ñ show that the name is escaped where JSON requires it and otherwise kept
    // as UTF-8.
    channel.name = QStringLiteral("Canal \"Uno\" ñ");
    channel.url = QStringLiteral("http://host/live/user/pass/1.ts");
    channel.logo = QStringLiteral("http://host/logo.png");
    channel.group = QStringLiteral("Noticias");
    // Inserted against the alphabet; the expected JSON has Referer before User-Agent, so the
    // output follows the sorted keys and not the order of insertion.
    channel.headers.insert(QStringLiteral("User-Agent"), QStringLiteral("VLC/3"));
    channel.headers.insert(QStringLiteral("Referer"), QStringLiteral("http://ref/"));
    return Channel::create(channel);
}

// A folder of ours in the system's temporary folder, holding a request file.
QString writeOwnRequest(const QByteArray& json)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vexilotv_popout_XXXXXX"));
    // The folder has to outlive this function, because the tests check whether fromArgs deletes
    // it.
    folder.setAutoRemove(false);
    QFile file(folder.filePath(QStringLiteral("request.json")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are flushed when the local QFile is destroyed on return, before the caller reads
    // the path.
    file.write(json);
    return file.fileName();
}

} // namespace

TEST(PopOutRequest, WritesTheKeysInOrderAndReadsThemBack)
{
    // Two values lose detail on the way. 1999500 µs is written as 1999 ms, the half millisecond
    // being cut off and not rounded up, and pt-BR is written in full but read back as plain pt.
    const PopOutRequest request{makeChannel(), 1999500us, AppLocale{"pt", "", "BR"}};
    EXPECT_EQ(
        request.toJson(),
        QByteArray(R"({"name":"Canal \"Uno\" ñ","url":"http://host/live/user/pass/1.ts",)"
                   R"("headers":{"Referer":"http://ref/","User-Agent":"VLC/3"},)"
                   R"("logo":"http://host/logo.png","group":"Noticias","startMs":1999,"locale":"pt-BR"})"));

    const auto back = PopOutRequest::fromJson(request.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->item->name(), request.item->name());
    EXPECT_EQ(back->item->url(), request.item->url());
    EXPECT_EQ(back->item->logo(), request.item->logo());
    EXPECT_EQ(back->item->group(), request.item->group());
    EXPECT_EQ(back->item->headers(), request.item->headers());
    // The JSON has no key for this field, so a channel that went through a request comes back
    // without it.
    EXPECT_FALSE(back->item->tvgId());
    EXPECT_EQ(back->start, 1999ms);
    EXPECT_EQ(back->locale, (AppLocale{"pt", "", ""}));

    ChannelFields bareFields;
    bareFields.url = QStringLiteral("u");
    const ChannelPtr bare = Channel::create(bareFields);
    const PopOutRequest bareRequest{bare, 0us, std::nullopt};
    // A zero start, a missing locale and a missing logo or group leave out their keys, while name,
    // url and headers are written even when empty.
    EXPECT_EQ(bareRequest.toJson(), QByteArray(R"({"name":"","url":"u","headers":{}})"));
}

TEST(PopOutRequest, ReadsOrRejectsFields)
{
    // A row that names no start expects zero, and one that names no locale expects the request to
    // have none.
    struct Row {
        const char* json;
        bool accepted;
        std::chrono::microseconds start = {};
        const char* locale = nullptr;
    };
    // A startMs that can't be used never rejects a request: negative, written as 1500.0, given as
    // text or too large for an integer, it becomes zero. Of two equal keys the last one counts.
    // Name and url are stricter, since both must be there as text and the url must not be empty. A
    // logo or group may be null but not another type, and the \xff row fails because that byte is
    // not valid UTF-8.
    const Row rows[] = {
        {R"({"name":"a","url":"u","startMs":0})", true, 0us},
        {R"({"name":"a","url":"u","startMs":-5})", true, 0us},
        {R"({"name":"a","url":"u","startMs":1500.0})", true, 0us},
        {R"({"name":"a","url":"u","startMs":"1500"})", true, 0us},
        {R"({"name":"a","url":"u","startMs":1500})", true, 1500ms},
        {R"({"name":"a","url":"u","startMs":1500,"startMs":2})", true, 2ms},
        {R"({"name":"a","url":"u","startMs":99999999999999999999})", true, 0us},
        {R"({"name":"a","url":"u","locale":"pt_BR"})", true, 0us, "pt"},
        {R"({"name":"a","url":"u","locale":"zh-Hant-TW"})", true, 0us, "zh"},
        {R"({"name":"a","url":"u","locale":""})", true, 0us},
        {R"({"name":"","url":"u","logo":null,"group":null})", true},
        {R"({"name":"a","url":"u","logo":5})", false},
        {R"({"name":"a","url":"u","group":true})", false},
        {R"({"name":"a","url":""})", false},
        {R"({"url":"u"})", false},
        {R"({"name":1,"url":"u"})", false},
        {R"(["name","url"])", false},
        {R"({"name":"a","url":"u")", false},
        {"{\"name\":\"\xff\",\"url\":\"u\"}", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        const auto request = PopOutRequest::fromJson(QByteArrayView(row.json));
        ASSERT_EQ(request.has_value(), row.accepted);
        // A rejected row has no request to look into.
        if (!request) continue;
        EXPECT_EQ(request->start, row.start);
        if (row.locale) {
            EXPECT_EQ(request->locale, (AppLocale{row.locale, "", ""}));
        } else {
            EXPECT_FALSE(request->locale);
        }
    }
}

TEST(PopOutRequest, HeaderValuesBecomeText)
{
    // Values that are not text are kept as their compact JSON form, so the array becomes [1,"2"]
    // and null becomes the word null instead of dropping the header.
    const auto request = PopOutRequest::fromJson(
        R"({"name":"a","url":"u","headers":{"A":7,"B":true,"C":"x","D":null,"E":[1,"2"]}})");
    ASSERT_TRUE(request);
    const auto& headers = request->item->headers();
    EXPECT_EQ(headers.value("A"), "7");
    EXPECT_EQ(headers.value("B"), "true");
    EXPECT_EQ(headers.value("C"), "x");
    EXPECT_EQ(headers.value("D"), "null");
    EXPECT_EQ(headers.value("E"), R"([1,"2"])");

    // Headers that are no object count as having none; unlike a wrong logo, they don't reject the
    // request.
    const auto noHeaders = PopOutRequest::fromJson(R"({"name":"a","url":"u","headers":"x"})");
    ASSERT_TRUE(noHeaders);
    EXPECT_TRUE(noHeaders->item->headers().isEmpty());
}

TEST(PopOutRequest, FromArgsDeletesOnlyOurFolder)
{
    const QByteArray good = R"({"name":"a","url":"u"})";
    const QByteArray rejected = R"({"name":"a","url":"u","logo":1})";
    // The folder must go whatever becomes of its content: a good request, one with a field of the
    // wrong type, and text that is no JSON.
    for (const QByteArray& json : {good, rejected, QByteArray("not json")}) {
        SCOPED_TRACE(json.constData());
        const QString path = writeOwnRequest(json);
        // The option is found behind the program name and an argument it doesn't know.
        const auto request = PopOutRequest::fromArgs({"program", "--other", "--pop-out=" + path});
        EXPECT_EQ(request.has_value(), json == good);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    // A missing file in our folder: the folder still goes.
    const QString missing = writeOwnRequest(good);
    QFile::remove(missing);
    EXPECT_FALSE(PopOutRequest::fromArgs({"--pop-out=" + missing}));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));

    // Anywhere else the request is read but nothing is deleted.
    QTemporaryDir foreign;
    // The folder's name has our prefix, but it lies one level too deep, inside another folder and
    // not directly in the temporary folder.
    const QString nested = foreign.filePath("vexilotv_popout_x/request.json");
    QDir().mkpath(QFileInfo(nested).absolutePath());
    {
        // The inner block closes the file, so its bytes are on disk before fromArgs reads it.
        QFile file(nested);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good);
    }
    EXPECT_TRUE(PopOutRequest::fromArgs({"--pop-out=" + nested}));
    EXPECT_TRUE(QFile::exists(nested));

    // A link in the temporary folder named like ours, pointing at a folder of the user's.
    const QString link =
        QDir::tempPath() + "/vexilotv_popout_link_" + QString::number(QCoreApplication::applicationPid());
    // The process number in the link's name keeps test runs at the same time from meeting on one
    // path.
    ASSERT_TRUE(QFile::link(QFileInfo(nested).absolutePath(), link));
    // Name and place both look like ours here, so the link itself has to be noticed: the request
    // is read through it, but the folder behind it stays.
    EXPECT_TRUE(PopOutRequest::fromArgs({"--pop-out=" + link + "/request.json"}));
    EXPECT_TRUE(QFile::exists(nested));
    // Removes the link and not the folder it points to.
    QFile::remove(link);

    // Without an equals sign and a path, --pop-out names no request.
    EXPECT_FALSE(PopOutRequest::fromArgs({"--presence-file=x", "--pop-out"}));
}

TEST(PopOutRequest, PresenceFileOnlyInsideOurPresenceFolder)
{
    const QString temp = QDir::tempPath();
    struct Row {
        QString argument;
        bool accepted;
    };
    // The path is tidied before it is judged: x/../vexilotv_presence_ab12 is accepted because it
    // ends up directly in the temporary folder, while vexilotv_presence_ab12/../window_1.json is
    // refused because it leaves ours. The folder needs something after the prefix, and the file
    // name must be window_, at least one digit and .json, with nothing following.
    const Row rows[] = {
        {temp + "/vexilotv_presence_ab12/window_0.json", true},
        {temp + "/vexilotv_presence_ab12/window_123.json", true},
        {temp + "/vexilotv_presence_ab12/./window_7.json", true},
        {temp + "/vexilotv_presence_ab12/window_.json", false},
        {temp + "/vexilotv_presence_ab12/window_1.json.bak", false},
        {temp + "/vexilotv_presence_ab12/store.json", false},
        {temp + "/vexilotv_presence_/window_1.json", false},
        {temp + "/other/window_1.json", false},
        {temp + "/a/vexilotv_presence_ab12/window_1.json", false},
        {temp + "/vexilotv_presence_ab12/../window_1.json", false},
        {temp + "/x/../vexilotv_presence_ab12/window_1.json", true},
        {"/home/user/vexilotv_presence_ab12/window_1.json", false},
        {"window_1.json", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument.toStdString());
        const auto file =
            PopOutRequest::presenceFileFromArgs({"--pop-out=r", "--presence-file=" + row.argument});
        EXPECT_EQ(file.has_value(), row.accepted);
        if (file) {
            // Compares the file name alone, as the returned path may be the tidied form of the
            // argument.
            EXPECT_EQ(QFileInfo(*file).fileName(), QFileInfo(row.argument).fileName());
        }
    }
    EXPECT_FALSE(PopOutRequest::presenceFileFromArgs({"--pop-out=r"}));

    // The first argument counts, even when a later one would be accepted.
    EXPECT_FALSE(PopOutRequest::presenceFileFromArgs(
        {"--presence-file=/etc/passwd", "--presence-file=" + temp + "/vexilotv_presence_a/window_1.json"}));
}
