#include "app/theme/app_theme.h"

#include "app/theme/app_palette.h"

#include <algorithm>

namespace {

QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

ButtonStyle button(qreal minHeight, qreal radius, QColor background, QColor foreground, int weight)
{
    ButtonStyle style;
    style.minHeight = minHeight;
    style.radius = radius;
    style.background = background;
    style.foreground = foreground;
    style.labelWeight = weight;
    return style;
}

void setBorder(ButtonStyle& style, QColor color, qreal width)
{
    style.borderColor = color;
    style.borderWidth = width;
}

SurfaceStyle glassSurface(QRgb color, qreal radius, qreal elevation)
{
    SurfaceStyle style;
    style.color = rgba(color);
    style.radius = radius;
    style.borderColor = rgba(AppPalette::glassBorder);
    style.borderWidth = 1;
    style.elevation = elevation;
    style.shadowColor = rgba(AppPalette::shadow);
    return style;
}

AppTheme baseTheme()
{
    AppTheme theme;
    AppColorScheme& colors = theme.colors;
    colors.primary = rgba(AppPalette::primary);
    colors.onPrimary = rgba(AppPalette::onPrimary);
    colors.secondary = rgba(AppPalette::secondary);
    colors.onSecondary = rgba(AppPalette::black);
    colors.error = rgba(AppPalette::error);
    colors.onError = rgba(AppPalette::black);
    colors.surface = rgba(AppPalette::surface);
    colors.onSurface = rgba(AppPalette::text);
    colors.surfaceContainerHighest = rgba(AppPalette::raised);
    colors.onSurfaceVariant = rgba(AppPalette::secondaryText);
    colors.outline = rgba(AppPalette::outline);

    theme.background = rgba(AppPalette::background);
    theme.divider.color = colors.outline;
    theme.divider.thickness = 1;
    theme.divider.space = 1;

    theme.card.color = colors.surface;
    theme.card.radius = 16;
    theme.card.borderColor = colors.outline;
    theme.card.borderWidth = 1;
    theme.menu = glassSurface(AppPalette::menuGlass, 14, 10);
    theme.dialog = glassSurface(AppPalette::dialogGlass, 24, 12);

    TextFieldStyle& field = theme.textField;
    field.fill = colors.surface;
    field.radius = 12;
    field.borderColor = colors.outline;
    field.borderWidth = 1;
    field.focusedBorderColor = colors.primary;
    field.focusedBorderWidth = 1.5;
    field.errorBorderColor = colors.error;
    field.errorBorderWidth = 1;
    field.focusedErrorBorderWidth = 1.5;

    theme.filledButton = button(48, 12, colors.primary, colors.onPrimary, 700);
    theme.outlinedButton = button(48, 12, Qt::transparent, colors.onSurface, 500);
    setBorder(theme.outlinedButton, colors.outline, 1);
    theme.textButton = button(40, 20, Qt::transparent, colors.primary, 500);
    theme.iconButton = button(40, 20, Qt::transparent, colors.onSurfaceVariant, 500);
    theme.segmentedButton = button(40, 20, Qt::transparent, colors.onSurface, 500);
    setBorder(theme.segmentedButton, colors.outline, 1);

    theme.focusColor = withOpacity(colors.onSurface, 0.12);
    theme.selectedTileColor = colors.primary;
    return theme;
}

void applyTelevision(AppTheme& theme)
{
    const QColor primary = theme.colors.primary;
    const QColor outline = theme.colors.outline;
    theme.television = true;
    theme.focusColor = withOpacity(primary, 0.28);
    theme.selectedTileColor = primary;

    const QColor overlay = withOpacity(primary, 0.18);
    for (ButtonStyle* style : {&theme.filledButton, &theme.outlinedButton, &theme.textButton,
                               &theme.iconButton, &theme.segmentedButton})
        style->focusOverlay = overlay;
    setBorder(theme.outlinedButton, outline, 1);
    setBorder(theme.segmentedButton, outline, 1);

    theme.textField.dense = true;
    theme.textField.paddingHorizontal = 14;
    theme.textField.paddingVertical = 12;
    theme.textField.focusedBorderWidth = 4;
    theme.textField.focusedBorderColor = primary;

    // A television composites poorly and is watched from afar: no glass.
    theme.dialog.color = rgba(AppPalette::window);
    theme.menu.color = rgba(AppPalette::window);
}

void applyKitButton(ButtonStyle& style, qreal minHeight, const TypeScale& type)
{
    style.minHeight = minHeight;
    style.radius = 14;
    style.labelWeight = 800;
    style.labelSize = type.titleSmall + 1;
    style.focusedBorderColor = Qt::white;
    style.focusedBorderWidth = 3;
}

} // namespace

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

AppTheme buildAppTheme(bool television)
{
    AppTheme theme = baseTheme();
    if (television) applyTelevision(theme);
    return theme;
}

AppTheme readerTheme(const AppTheme& theme)
{
    AppTheme kit = theme;
    applyKitButton(kit.filledButton, 52, theme.type);
    setBorder(kit.filledButton, Qt::transparent, 0);
    applyKitButton(kit.outlinedButton, 52, theme.type);
    kit.outlinedButton.foreground = theme.colors.onSurface;
    setBorder(kit.outlinedButton, QColor::fromRgba(AppPalette::kitOutline), 1.5);
    applyKitButton(kit.textButton, 44, theme.type);
    setBorder(kit.textButton, Qt::transparent, 0);

    TextFieldStyle& field = kit.textField;
    field.fill = QColor::fromRgba(AppPalette::kitFieldFill);
    field.radius = 14;
    field.dense = false;
    field.paddingHorizontal = 16;
    field.paddingVertical = 16;
    field.borderColor = QColor::fromRgba(AppPalette::kitOutline);
    field.borderWidth = 1;
    field.focusedBorderColor = theme.colors.primary;
    field.focusedBorderWidth = 2.5;
    return kit;
}
