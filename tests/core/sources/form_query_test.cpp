#include <gtest/gtest.h>

#include "core/sources/form_query.h"

// Values decode as all outside UTF-8 does: a leading U+FEFF is kept, and each maximal
// ill-formed part becomes one U+FFFD.
TEST(FormQuery, DecodesValuesAsUtf8Everywhere)
{
    struct Case {
        const char* query;
        std::u16string password;
    };
    const Case cases[] = {
        {"password=%EF%BB%BFpw", u"\uFEFFpw"},
        {"password=%EF%BB%BF%EF%BB%BFpw", u"\uFEFF\uFEFFpw"},
        {"password=a%E2%80b", u"a\uFFFDb"},
        {"password=%C3%A9+x%2B", u"\u00E9 x+"},
    };
    for (const Case& c : cases) {
        const QString expected(reinterpret_cast<const QChar*>(c.password.data()),
                               qsizetype(c.password.size()));
        EXPECT_EQ(formValue(parseFormQuery(QString::fromLatin1(c.query)), QStringLiteral("password")),
                  expected)
            << c.query;
    }
}
