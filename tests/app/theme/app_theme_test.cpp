/*
 * Checks the theme values built for desktop and television, the reader variant derived from them,
 * the named tones, the Theme object seen from QML, and the painted logo. Expected colours are
 * written as ARGB numbers and compared exactly, except where opacity is given as a fraction or a
 * gradient is sampled. The QML test switches television mode on and off while a window is open, so
 * it also covers the change reaching existing bindings.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "app/theme/app_theme.h"
#include "app/theme/theme.h"
#include "app/theme/reader_tone.h"
#include "app/widgets/vexilo_mark_painter.h"
#include "tests/support/qml_window.h"

namespace {

// QColor's constructor from a QRgb ignores the alpha byte and gives an opaque colour; fromRgba
// keeps it, which translucent values such as 0xF2141840 need.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

void expectButton(const ButtonStyle& style, qreal minHeight, qreal radius, int weight)
{
    EXPECT_EQ(style.minHeight, minHeight);
    EXPECT_EQ(style.radius, radius);
    EXPECT_EQ(style.labelWeight, weight);
}

} // namespace

TEST(AppTheme, DesktopThemeCarriesThePaletteAndShapes)
{
    const AppTheme theme = buildAppTheme();
    EXPECT_FALSE(theme.television);
    const AppColorScheme& c = theme.colors;
    EXPECT_EQ(c.primary, argb(0xFFFF5FC8));
    EXPECT_EQ(c.onPrimary, argb(0xFF2A0A22));
    EXPECT_EQ(c.secondary, argb(0xFF7C6CFF));
    EXPECT_EQ(c.onSecondary, argb(0xFF000000));
    EXPECT_EQ(c.error, argb(0xFFFF6B7A));
    EXPECT_EQ(c.onError, argb(0xFF000000));
    EXPECT_EQ(c.surface, argb(0xFF161A42));
    EXPECT_EQ(c.onSurface, argb(0xFFEDEEFF));
    EXPECT_EQ(c.surfaceContainerHighest, argb(0xFF1F2457));
    EXPECT_EQ(c.onSurfaceVariant, argb(0xFF9EA2D0));
    EXPECT_EQ(c.outline, argb(0xFF2D3375));
    EXPECT_EQ(theme.background, argb(0xFF0D0F2B));
    EXPECT_EQ(theme.divider.color, argb(0xFF2D3375));
    EXPECT_EQ(theme.divider.thickness, 1);
    EXPECT_EQ(theme.divider.space, 1);

    EXPECT_EQ(theme.card.color, argb(0xFF161A42));
    EXPECT_EQ(theme.card.radius, 16);
    EXPECT_EQ(theme.card.elevation, 0);
    EXPECT_EQ(theme.card.margin, 0);
    EXPECT_EQ(theme.card.borderColor, argb(0xFF2D3375));
    EXPECT_EQ(theme.menu.color, argb(0xF2141840));
    EXPECT_EQ(theme.menu.radius, 14);
    EXPECT_EQ(theme.menu.elevation, 10);
    // QColor stores 16 bits per channel, so two colours that both read as alpha 0x1F can still
    // compare unequal. Comparing rgba() rounds to 8 bits first. The alpha is 31 of 255, about 12%
    // white.
    EXPECT_EQ(theme.menu.borderColor.rgba(), 0x1FFFFFFFu);
    EXPECT_EQ(theme.dialog.color, argb(0xE6141840));
    EXPECT_EQ(theme.dialog.radius, 24);
    EXPECT_EQ(theme.dialog.elevation, 12);
    EXPECT_EQ(theme.dialog.shadowColor, argb(0x66000000));

    const TextFieldStyle& field = theme.textField;
    EXPECT_EQ(field.fill, argb(0xFF161A42));
    EXPECT_EQ(field.radius, 12);
    EXPECT_EQ(field.borderWidth, 1);
    EXPECT_EQ(field.focusedBorderWidth, 1.5);
    EXPECT_EQ(field.focusedBorderColor, argb(0xFFFF5FC8));
    EXPECT_EQ(field.errorBorderColor, argb(0xFFFF6B7A));
    EXPECT_EQ(field.errorBorderWidth, 1);
    EXPECT_EQ(field.focusedErrorBorderWidth, 1.5);
    EXPECT_FALSE(field.dense);

    expectButton(theme.filledButton, 48, 12, 700);
    expectButton(theme.outlinedButton, 48, 12, 500);
    EXPECT_EQ(theme.outlinedButton.borderWidth, 1);
    EXPECT_EQ(theme.outlinedButton.borderColor, argb(0xFF2D3375));
    EXPECT_EQ(theme.outlinedButton.foreground, argb(0xFFEDEEFF));
    // No focus overlay on desktop; television gives the same field an alpha of 0.18.
    EXPECT_EQ(theme.filledButton.focusOverlay.alpha(), 0);
}

// Compares the two variants with each other as well as with fixed numbers, so a value meant to be
// shared fails here if only one of them changes.
TEST(AppTheme, TelevisionVariantChangesOnlyFocusFieldsAndWindows)
{
    const AppTheme desktop = buildAppTheme(false);
    const AppTheme tv = buildAppTheme(true);
    EXPECT_TRUE(tv.television);
    // rgb() leaves the alpha out, so the hue is compared here and the opacity on its own below.
    EXPECT_EQ(tv.focusColor.rgb(), desktop.colors.primary.rgb());
    // The tolerance covers rounding to 8 bits: 0.28 of 255 is 71.4, stored as 71 that gives 0.278.
    EXPECT_NEAR(tv.focusColor.alphaF(), 0.28, 0.005);
    EXPECT_EQ(tv.selectedTileColor, tv.colors.primary);
    for (const ButtonStyle* style :
         {&tv.filledButton, &tv.outlinedButton, &tv.textButton, &tv.iconButton, &tv.segmentedButton}) {
        EXPECT_EQ(style->focusOverlay.rgb(), tv.colors.primary.rgb());
        EXPECT_NEAR(style->focusOverlay.alphaF(), 0.18, 0.005);
    }
    EXPECT_EQ(tv.segmentedButton.borderWidth, 1);
    EXPECT_EQ(tv.segmentedButton.borderColor, argb(0xFF2D3375));
    EXPECT_TRUE(tv.textField.dense);
    EXPECT_EQ(tv.textField.paddingHorizontal, 14);
    EXPECT_EQ(tv.textField.paddingVertical, 12);
    // Wider than the 1.5 used on desktop.
    EXPECT_EQ(tv.textField.focusedBorderWidth, 4);
    // The same colour as on desktop with the alpha raised to FF: 0xE6141840 for dialogs and
    // 0xF2141840 for menus both become opaque.
    EXPECT_EQ(tv.dialog.color, argb(0xFF141840));
    EXPECT_EQ(tv.menu.color, argb(0xFF141840));
    // The rest stays as on desktop.
    EXPECT_EQ(tv.card.color, desktop.card.color);
    EXPECT_EQ(tv.dialog.radius, desktop.dialog.radius);
    EXPECT_EQ(tv.filledButton.minHeight, desktop.filledButton.minHeight);
    EXPECT_EQ(tv.textField.errorBorderWidth, desktop.textField.errorBorderWidth);
}

TEST(AppTheme, ReaderThemeEnlargesButtonsAndGlassesFields)
{
    // The same numbers are expected over both bases, so the reader theme has to override what
    // television changes. A focused field border, for example, goes from 1.5 or from 4 to 2.5.
    for (bool television : {false, true}) {
        // Names the variant in any failure message, since both rounds run the same lines.
        SCOPED_TRACE(television ? "television" : "desktop");
        const AppTheme base = buildAppTheme(television);
        const AppTheme kit = readerTheme(base);
        expectButton(kit.filledButton, 52, 14, 800);
        expectButton(kit.outlinedButton, 52, 14, 800);
        expectButton(kit.textButton, 44, 14, 800);
        for (const ButtonStyle* style : {&kit.filledButton, &kit.outlinedButton, &kit.textButton}) {
            EXPECT_EQ(style->labelSize, 15);
            EXPECT_EQ(style->focusedBorderColor, QColor(Qt::white));
            EXPECT_EQ(style->focusedBorderWidth, 3);
        }
        EXPECT_EQ(kit.filledButton.borderWidth, 0);
        EXPECT_EQ(kit.textButton.borderWidth, 0);
        EXPECT_EQ(kit.outlinedButton.borderWidth, 1.5);
        // White at alpha 0x24, 36 of 255 or about 14%; compared through rgba() to round to 8 bits.
        EXPECT_EQ(kit.outlinedButton.borderColor.rgba(), 0x24FFFFFFu);
        EXPECT_EQ(kit.outlinedButton.foreground, argb(0xFFEDEEFF));

        EXPECT_EQ(kit.textField.fill.rgba(), 0x40000000u);
        EXPECT_EQ(kit.textField.radius, 14);
        EXPECT_EQ(kit.textField.paddingHorizontal, 16);
        EXPECT_EQ(kit.textField.paddingVertical, 16);
        EXPECT_EQ(kit.textField.borderColor.rgba(), 0x24FFFFFFu);
        EXPECT_EQ(kit.textField.focusedBorderWidth, 2.5);
        EXPECT_EQ(kit.textField.focusedBorderColor, argb(0xFFFF5FC8));

        // Everything but buttons and fields comes from the surrounding theme.
        EXPECT_EQ(kit.television, television);
        EXPECT_EQ(kit.dialog.color, base.dialog.color);
        // Taken from the base, so it is transparent on desktop and tinted on television.
        EXPECT_EQ(kit.filledButton.focusOverlay, base.filledButton.focusOverlay);
    }
}

TEST(ReaderTone, NamesAndColours)
{
    const struct {
        const char16_t* name;
        ReaderTone tone;
        QRgb colour;
    } cases[] = {
        {u"brand", ReaderTone::brand, 0xFFFF5FC8},     {u"info", ReaderTone::info, 0xFF7C6CFF},
        {u"warning", ReaderTone::warning, 0xFFF6C85F}, {u"danger", ReaderTone::danger, 0xFFFF6B7A},
        {u"success", ReaderTone::success, 0xFF4ADE9B},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readerToneFromName(c.name), c.tone);
        EXPECT_EQ(readerToneColor(c.tone), QColor::fromRgba(c.colour));
    }
    // Names match by exact case, and an unknown or empty name gives nullopt instead of a default
    // tone.
    EXPECT_EQ(readerToneFromName(u"Danger"), std::nullopt);
    EXPECT_EQ(readerToneFromName(u""), std::nullopt);
}

TEST(ThemeSingleton, FollowsTelevisionModeInQml)
{
    // The window's properties are bindings to Theme, read again later without rebuilding the
    // window, so they change only if Theme notifies them.
    QmlWindow view(R"(
        Window {
            property color dialogColour: Theme.app.dialog.color
            property real kitButtonHeight: Theme.reader.filledButton.minHeight
            property bool solid: Theme.solidWindows
            property color danger: Theme.toneColor("danger")
        })");
    QQuickWindow* window = view.window();
    ASSERT_NE(window, nullptr);
    // The scope is a shared instance, so this makes sure the desktop checks do not start in a
    // television mode left on elsewhere.
    EXPECT_FALSE(TelevisionScope::instance()->isActive());
    EXPECT_EQ(window->property("dialogColour").value<QColor>(), argb(0xE6141840));
    EXPECT_EQ(window->property("kitButtonHeight").toReal(), 52);
    EXPECT_FALSE(window->property("solid").toBool());
    EXPECT_EQ(window->property("danger").value<QColor>(), argb(0xFFFF6B7A));
    {
        // Television mode lasts as long as this object; leaving the block ends it, and the last
        // check expects the binding to follow back.
        TelevisionMode tv;
        EXPECT_EQ(window->property("dialogColour").value<QColor>(), argb(0xFF141840));
        EXPECT_TRUE(window->property("solid").toBool());
    }
    EXPECT_FALSE(window->property("solid").toBool());
}

TEST(VexiloMark, DrawsGradientPennantAndBadge)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the transparent corners could not be checked without
    // this.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        paintVexiloMark(painter, 64);
    }
    // Allows for samples taken beside the gradient's ends. The two end colours differ by 131 in
    // red (0x7C against 0xFF), more than twice the tolerance, so no pixel can pass as both.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // rounded corner
    EXPECT_EQ(image.pixelColor(63, 63).alpha(), 0);
    EXPECT_TRUE(near(image.pixelColor(8, 8), argb(0xFF7C6CFF)));       // gradient start
    EXPECT_TRUE(near(image.pixelColor(60, 34), argb(0xFFFF5FC8)));     // towards its end
    EXPECT_EQ(image.pixelColor(26, 29), QColor(Qt::white));            // the pennant
    EXPECT_EQ(image.pixelColor(37, 45).rgb(), argb(0xFF0D0F2B).rgb()); // inside the badge
}
