/*
 * Holds a complete look as nested value structs that C++ fills in and QML reads. buildAppTheme
 * makes an AppTheme for one mode, readerTheme derives the dialog kit's variant from it, and both
 * are passed on by copy, so altering one copy touches no other holder. The properties pair MEMBER
 * with CONSTANT, which makes them readable but not writable from QML; a change of look comes by
 * replacing the whole AppTheme. A new field needs both a data member and a Q_PROPERTY line, or QML
 * cannot see it.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's look as plain values: the window classes and widgets read them (through the
// Theme singleton) instead of spelling out colours and sizes.

struct AppColorScheme {
    // Q_GADGET gives a plain struct properties without making it a QObject, so it stays copyable
    // but has no change signals.
    Q_GADGET
    QML_VALUE_TYPE(appColorScheme)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
public:
    // A colour left unset here is an invalid QColor, not a transparent one, so whatever fills the
    // scheme has to set all eleven.
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    QColor surfaceContainerHighest, onSurfaceVariant, outline;
};

// Cards, dialogs and popup menus.
struct SurfaceStyle {
    Q_GADGET
    QML_VALUE_TYPE(surfaceStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(qreal elevation MEMBER elevation CONSTANT)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor CONSTANT)
    Q_PROPERTY(qreal margin MEMBER margin CONSTANT)
public:
    QColor color;
    qreal radius = 0;
    QColor borderColor = Qt::transparent;
    // Width and colour start out empty together: a width of 1 alone still gives an invisible
    // border, because borderColor stays transparent.
    qreal borderWidth = 0;
    qreal elevation = 0;
    QColor shadowColor = Qt::transparent;
    qreal margin = 0;
};

// One kind of button. A transparent focusOverlay means none; a zero width means no border.
struct ButtonStyle {
    Q_GADGET
    QML_VALUE_TYPE(buttonStyle)
    Q_PROPERTY(qreal minHeight MEMBER minHeight CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(int labelWeight MEMBER labelWeight CONSTANT)
    Q_PROPERTY(qreal labelSize MEMBER labelSize CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor CONSTANT)
    Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor focusOverlay MEMBER focusOverlay CONSTANT)
public:
    qreal minHeight = 40;
    // Half of the default minHeight, 40 / 2 = 20, so a button of that height gets fully round
    // ends. The two are not linked: with minHeight 56 the radius stays 20 unless it is set to 28.
    qreal radius = 20;
    int labelWeight = 500;
    qreal labelSize = 14;
    QColor background = Qt::transparent;
    // Has no usable default, unlike the other colours here, so each button kind must be given one.
    QColor foreground;
    QColor borderColor = Qt::transparent;
    qreal borderWidth = 0;
    QColor focusedBorderColor = Qt::transparent;
    // Not derived from the resting border: setting borderWidth to 1 leaves this at 0, so a border
    // meant to stay under focus has to be set in both pairs.
    qreal focusedBorderWidth = 0;
    QColor focusOverlay = Qt::transparent;
};

struct TextFieldStyle {
    Q_GADGET
    QML_VALUE_TYPE(textFieldStyle)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor CONSTANT)
    Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor errorBorderColor MEMBER errorBorderColor CONSTANT)
    Q_PROPERTY(qreal errorBorderWidth MEMBER errorBorderWidth CONSTANT)
    Q_PROPERTY(qreal focusedErrorBorderWidth MEMBER focusedErrorBorderWidth CONSTANT)
    Q_PROPERTY(bool dense MEMBER dense CONSTANT)
    Q_PROPERTY(qreal paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(qreal paddingVertical MEMBER paddingVertical CONSTANT)
public:
    QColor fill;
    qreal radius = 0;
    QColor borderColor;
    qreal borderWidth = 1;
    QColor focusedBorderColor;
    qreal focusedBorderWidth = 1;
    // Serves both error states: there is no separate colour for a focused field in error, only
    // focusedErrorBorderWidth to set it apart.
    QColor errorBorderColor;
    qreal errorBorderWidth = 1;
    qreal focusedErrorBorderWidth = 1;
    bool dense = false;
    qreal paddingHorizontal = 12;
    qreal paddingVertical = 16;
};

struct DividerStyle {
    Q_GADGET
    QML_VALUE_TYPE(dividerStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(qreal thickness MEMBER thickness CONSTANT)
    Q_PROPERTY(qreal space MEMBER space CONSTANT)
public:
    QColor color;
    qreal thickness = 1;
    // Does not follow thickness: raising that to 2 leaves this at 1.
    qreal space = 1;
};

// Font sizes of the material type scale that the screens use.
struct TypeScale {
    Q_GADGET
    QML_VALUE_TYPE(typeScale)
    Q_PROPERTY(qreal headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(qreal titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(qreal titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(qreal titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(qreal bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(qreal bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(qreal bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(qreal labelLarge MEMBER labelLarge CONSTANT)
public:
    qreal headlineSmall = 24;
    qreal titleLarge = 22;
    qreal titleMedium = 16;
    qreal titleSmall = 14;
    qreal bodyLarge = 16;
    qreal bodyMedium = 14;
    qreal bodySmall = 12;
    // Equal sizes are separate values: changing this 14 alters neither titleSmall and bodyMedium
    // nor the labelSize default in ButtonStyle.
    qreal labelLarge = 14;
};

// One whole look for one mode. The parts are held by value, so a copy is complete in itself, and a
// default-made AppTheme is only a blank with invalid colours until a builder fills it.
struct AppTheme {
    Q_GADGET
    QML_VALUE_TYPE(appTheme)
    Q_PROPERTY(bool television MEMBER television CONSTANT)
    Q_PROPERTY(AppColorScheme colors MEMBER colors CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(DividerStyle divider MEMBER divider CONSTANT)
    Q_PROPERTY(SurfaceStyle card MEMBER card CONSTANT)
    Q_PROPERTY(SurfaceStyle menu MEMBER menu CONSTANT)
    Q_PROPERTY(SurfaceStyle dialog MEMBER dialog CONSTANT)
    Q_PROPERTY(TextFieldStyle textField MEMBER textField CONSTANT)
    Q_PROPERTY(ButtonStyle filledButton MEMBER filledButton CONSTANT)
    Q_PROPERTY(ButtonStyle outlinedButton MEMBER outlinedButton CONSTANT)
    Q_PROPERTY(ButtonStyle textButton MEMBER textButton CONSTANT)
    Q_PROPERTY(ButtonStyle iconButton MEMBER iconButton CONSTANT)
    Q_PROPERTY(ButtonStyle segmentedButton MEMBER segmentedButton CONSTANT)
    Q_PROPERTY(QColor focusColor MEMBER focusColor CONSTANT)
    Q_PROPERTY(QColor selectedTileColor MEMBER selectedTileColor CONSTANT)
    Q_PROPERTY(TypeScale type MEMBER type CONSTANT)
public:
    // Records the mode the theme was built for. Theme::television() reads it from here, so a
    // builder that left it false would make QML see desktop mode.
    bool television = false;
    AppColorScheme colors;
    // Stored apart from colors.surface; changing one does not change the other.
    QColor background;
    DividerStyle divider;
    SurfaceStyle card;
    SurfaceStyle menu;
    SurfaceStyle dialog;
    TextFieldStyle textField;
    ButtonStyle filledButton;
    ButtonStyle outlinedButton;
    ButtonStyle textButton;
    ButtonStyle iconButton;
    ButtonStyle segmentedButton;
    QColor focusColor;
    QColor selectedTileColor;
    TypeScale type;
};

// The dark application theme; the remote-control variant when `television` is set.
AppTheme buildAppTheme(bool television = false);

// The dialog kit's theme: `theme` with larger buttons, a white focus border and glassy fields.
AppTheme readerTheme(const AppTheme& theme);

// `color` with its opacity replaced by `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);
