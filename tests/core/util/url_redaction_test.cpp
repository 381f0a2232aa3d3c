#include <gtest/gtest.h>

#include "core/util/safe_name.h"
#include "core/util/url_redaction.h"
#include "tests/support/loopback_http_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

TEST(UrlRedaction, ReplacesEveryUrlByItsHost)
{
    struct Case {
        const char* in;
        const char* redacted;
        const char* stripped;
    };
    const Case cases[] = {
        // "y" may be the password's tail: it goes with the link, up to the next one.
        {"fallo en http://user:secret@panel.example:8080/get.php?password=x y file:///tmp/a",
         "fallo en [enlace: panel.example] [enlace]", "fallo en   y  "},
        {"(see https://a.example/x) and [ftp://b.example/y]",
         "(see [enlace: a.example]) and [[enlace: b.example]]", "(see  ) and [ ]"},
        {"no links here", "no links here", "no links here"},
        {"1http://h.example/p", "1[enlace: h.example]", "1 "},
        {"a :// b", "a :// b", "a :// b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(redactUrls(QString::fromUtf8(c.in)), QString::fromUtf8(c.redacted)) << c.in;
        EXPECT_EQ(stripUrls(QString::fromUtf8(c.in)), QString::fromUtf8(c.stripped)) << c.in;
    }
}

TEST(SafeName, KeepsOnlyTheSafeCharacters)
{
    EXPECT_EQ(safeName(QStringLiteral("AZaz09_.-")), QStringLiteral("AZaz09_.-"));
    EXPECT_EQ(safeName(QStringLiteral("a/b\\c d:é")), QStringLiteral("a_b_c_d__"));
}

namespace {

// The text Qt itself gives for a failed request, taken from a real request.
QString qtErrorText(const QUrl& url)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString text = reply->errorString();
    delete reply;
    return text;
}

QUrl withCredentials(QUrl url, const QString& user, const QString& password)
{
    url.setUserName(user);
    url.setPassword(password);
    url.setQuery(QStringLiteral("username=") + QString::fromLatin1(QUrl::toPercentEncoding(user)) +
                 QStringLiteral("&password=") + QString::fromLatin1(QUrl::toPercentEncoding(password)));
    return url;
}

} // namespace

TEST(UrlRedaction, HostileLinksInQtsErrorTextsLeaveOnlyTheHost)
{
    LoopbackHttpServer server; // answers 404 to everything
    const QString user = QStringLiteral("us er");
    const QString password = QStringLiteral("p w)x]y'z<v");
    const QString served =
        qtErrorText(withCredentials(server.url(QStringLiteral("/get.php")), user, password));
    ASSERT_TRUE(served.contains(QStringLiteral("server replied"))) << served.toStdString();

    struct Case {
        QString text;
        QString host; // as it must appear
        QStringList secrets;
    };
    const QStringList both{user, password};
    const Case cases[] = {
        {served, QStringLiteral("[enlace: 127.0.0.1]"), both},
        {QStringLiteral("Error transferring http://u:pw@[::1]:8080/get.php?username=u&password=s3cr3t - "
                        "server replied: Not Found"),
         QStringLiteral("[enlace: ::1]"),
         {QStringLiteral("s3cr3t"), QStringLiteral("pw")}},
        {QStringLiteral("Error transferring http://h.example/get.php?username=u&password=a b)c]d'e<f - "
                        "server replied: x"),
         QStringLiteral("[enlace: h.example]"),
         {QStringLiteral("a b)c]d'e<f")}},
        {QStringLiteral("fallo: panel.example:8080/get.php?username=u&password=s3cr3t"),
         QStringLiteral("[enlace: panel.example]"),
         {QStringLiteral("s3cr3t")}},
        {QStringLiteral("fallo: //panel.example/live/u/s3cr3t/1.ts"),
         QStringLiteral("[enlace: panel.example]"),
         {QStringLiteral("s3cr3t")}},
        {QStringLiteral("fallo: u:s3cr3t@panel.example"),
         QStringLiteral("[enlace: panel.example]"),
         {QStringLiteral("s3cr3t")}},
        {QStringLiteral("http://h.example/live/us er/p w/1.ts falló"),
         QStringLiteral("[enlace: h.example]"),
         {QStringLiteral("us er"), QStringLiteral("p w")}},
    };
    for (const Case& c : cases) {
        const QString redacted = redactUrls(c.text);
        EXPECT_TRUE(redacted.contains(c.host)) << c.text.toStdString() << " -> " << redacted.toStdString();
        for (const QString& secret : c.secrets) {
            for (const QString& piece : secret.split(u' ')) {
                if (piece.size() > 2) {
                    EXPECT_FALSE(redacted.contains(piece))
                        << c.text.toStdString() << " -> " << redacted.toStdString();
                }
            }
            EXPECT_FALSE(redactSecrets(c.text, c.secrets).contains(secret)) << c.text.toStdString();
        }
    }
    // Qt's own words around the link stay.
    EXPECT_TRUE(redactUrls(served).endsWith(QStringLiteral(" - server replied: Not Found")))
        << redactUrls(served).toStdString();
}

TEST(UrlRedaction, ASourcesOwnCredentialsGoInEveryForm)
{
    const QStringList secrets{QStringLiteral("us er"), QStringLiteral("p&w\u00e9")};
    const QString texts[] = {
        QStringLiteral("us er / p&w\u00e9"),
        QStringLiteral("username=us+er&password=p%26w%C3%A9"),
        QStringLiteral("username=us%20er&password=p%26w%c3%a9"),
        QStringLiteral("login us er:p&w\u00e9@h refused"),
    };
    for (const QString& text : texts) {
        const QString redacted = redactSecrets(text, secrets);
        EXPECT_EQ(redacted.count(QStringLiteral("[oculto]")), 2)
            << text.toStdString() << " -> " << redacted.toStdString();
        EXPECT_FALSE(redacted.contains(u'\u00e9')) << redacted.toStdString();
        EXPECT_FALSE(redacted.contains(QStringLiteral("%26w"))) << redacted.toStdString();
    }
    // Only whole occurrences: a password "pass" leaves the word "password" alone.
    EXPECT_EQ(redactSecrets(QStringLiteral("password=pass"), {QStringLiteral("pass")}),
              QStringLiteral("password=[oculto]"));
}

TEST(UrlRedaction, NoCredentialSurvivesInAnyForm)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    const Case cases[] = {
        // A password's tail after a blank, ")" or "]" (a decoded "%20", "%29", "%5D").
        {"fallo http://h.example/get.php?username=u&password=s3c r3t", "fallo [enlace: h.example]"},
        {"fallo http://h.example/get.php?username=u&password=s3c)r3t", "fallo [enlace: h.example]"},
        {"fallo http://h.example/get.php?username=u&password=s3c]r3t more", "fallo [enlace: h.example]"},
        {"(http://h.example/get.php?password=s3c r3t)", "([enlace: h.example]"},
        // Host and port, then a query without a path.
        {"fallo: panel.example:8080?username=u&password=s3cr3t", "fallo: [enlace: panel.example]"},
        {"fallo: 10.0.0.1:80?username=u&password=s3cr3t", "fallo: [enlace: 10.0.0.1]"},
        // A bare query.
        {"?username=u&password=s3cr3t", "[enlace]"},
        {"fallo: ?username=u&password=s3cr3t", "fallo: [enlace]"},
        // Lines: a link on a later line, a password broken across lines in Qt's text.
        {"línea 1\npanel.example:8080?username=u&password=s3cr3t", "línea 1\n[enlace: panel.example]"},
        {"línea 1\r\nu:s3cr3t@panel.example", "línea 1\r\n[enlace: panel.example]"},
        {"Error transferring http://h.example/get.php?password=s3c\nr3t - server replied: Not Found",
         "Error transferring [enlace: h.example] - server replied: Not Found"},
        // A line break inside a link: the link goes on to its end, in its path or its query.
        {"abrir http://h.example/movie/u/s3c\nr3t/1.mp4 ya", "abrir [enlace: h.example] ya"},
        {"abrir http://h.example/movie/u/s3c\r\nr3t/1.mp4 fin\nsiguiente", "abrir [enlace: h.example] fin\nsiguiente"},
        {"abrir http://h.example/get.php?username=u&password=s3c\nr3t&type=m3u", "abrir [enlace: h.example]"},
        // A link with a query ends its line only: the next line stays.
        {"http://h.example/x?password=s3cr3t tail\nnext line", "[enlace: h.example]\nnext line"},
        // Not links.
        {"what? x=1", "what? x=1"},
        {"ratio 3:2?", "ratio 3:2?"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString redacted = redactUrls(text);
        EXPECT_EQ(redacted, QString::fromUtf8(c.redacted)) << c.text;
        for (const char* secret : {"s3cr3t", "r3t", "s3c"})
            EXPECT_FALSE(redacted.contains(QLatin1String(secret)))
                << c.text << " -> " << redacted.toStdString();
    }
}

TEST(UrlRedaction, SecretsAreRedactedInATextThatIsNotValidUtf16)
{
    const QString lone(QChar(0xD800));
    const QString cases[] = {
        QStringLiteral("password=s3cr3t ") + lone,
        lone + QStringLiteral("username=us%20er"),
        QStringLiteral("s3cr3t") + QChar(0xDC00) + QStringLiteral("us er"),
    };
    const QStringList secrets{QStringLiteral("s3cr3t"), QStringLiteral("us er")};
    for (const QString& text : cases) {
        const QString redacted = redactSecrets(text, secrets);
        EXPECT_TRUE(redacted.contains(QStringLiteral("[oculto]"))) << redacted.toStdString();
        EXPECT_FALSE(redacted.contains(QStringLiteral("s3cr3t")) ||
                     redacted.contains(QStringLiteral("us er")) ||
                     redacted.contains(QStringLiteral("us%20er")))
            << redacted.toStdString();
    }
    // A secret holding a lone surrogate is found all the same.
    const QString odd = QStringLiteral("pa") + lone + QStringLiteral("ss");
    EXPECT_EQ(redactSecrets(QStringLiteral("x ") + odd, {odd}), QStringLiteral("x [oculto]"));
}
