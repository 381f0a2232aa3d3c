// The PIN fields as a person types and pastes into them: ASCII digits only, at most 8.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "tests/support/qml_window.h"

namespace {

void pinFieldType(QQuickWindow* window, const QString& text)
{
    // toLatin1 gives zero for a character outside Latin-1, so this helper suits plain text only;
    // other digits are tested by pasting.
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

} // namespace

TEST(PinField, KeepsAsciiDigitsOnlyUpToEightFromKeysAndPastes)
{
    QmlWindow window(QByteArrayLiteral(R"(
        Window {
            width: 400; height: 200
            PinField { objectName: "pin"; key: "pin-typed"; width: 300 }
        }
    )"));
    QQuickItem* input = window.item(QStringLiteral("pin-typed"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    // Key events go to the focused item, so typing has to wait until the field has the focus.
    ASSERT_TRUE(spinUntil([&] { return window.focused() == input; }));

    pinFieldType(window.window(), QStringLiteral("1a2 3"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("123"));
    // Three digits are already there, so 4 to 8 fill the field and the 9 is dropped.
    pinFieldType(window.window(), QStringLiteral("456789"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("12345678"));

    input->setProperty("text", QString());
    // The fourth visible character is an Arabic-Indic one: a digit in Unicode but not in ASCII, so
    // it goes with the letter, the spaces and the dash.
    QGuiApplication::clipboard()->setText(QStringLiteral(" 4x7١9 0-1"));
    QMetaObject::invokeMethod(input, "paste");
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("47901"));
    // Shown as dots.
    EXPECT_EQ(input->property("displayText").toString(), QString(5, QChar(0x2022)));
}
