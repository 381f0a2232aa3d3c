#include <gtest/gtest.h>

#include "core/util/safe_name.h"
#include "core/util/url_redaction.h"

TEST(UrlRedaction, ReplacesEveryUrlByItsHost)
{
    struct Case {
        const char* in;
        const char* redacted;
        const char* stripped;
    };
    const Case cases[] = {
        {"fallo en http://user:secret@panel.example:8080/get.php?password=x y file:///tmp/a",
         "fallo en [enlace: panel.example] y [enlace]", "fallo en   y  "},
        {"(see https://a.example/x) and [ftp://b.example/y]", "(see [enlace: a.example]) and [[enlace: b.example]]",
         "(see  ) and [ ]"},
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
