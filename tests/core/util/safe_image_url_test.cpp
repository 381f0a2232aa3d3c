#include <gtest/gtest.h>

#include "core/util/safe_image_url.h"

TEST(SafeImageUrl, OnlyAbsoluteWebAddressesPass)
{
    struct Case {
        const char* address;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"http://host/a.png", QStringLiteral("http://host/a.png")},
        {"https://cdn.example:8443/logo.jpg?x=1", QStringLiteral("https://cdn.example:8443/logo.jpg?x=1")},
        {"HTTP://host/a.png", QStringLiteral("HTTP://host/a.png")},
        {"  http://host/b.png  ", QStringLiteral("http://host/b.png")},
        {"file:///etc/passwd", std::nullopt},
        {"qrc:/Vexilo/VexiloTvApp.qml", std::nullopt},
        {"data:image/png;base64,iVBORw0KGgo=", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://host/a.png", std::nullopt},
        {"/images/a.png", std::nullopt},
        {"a.png", std::nullopt},
        {"//host/a.png", std::nullopt},
        {"http:///a.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeImageUrl(QStringView(QString::fromUtf8(c.address))), c.expected) << c.address;
    EXPECT_EQ(safeImageUrl(std::optional<QString>()), std::nullopt);
}
