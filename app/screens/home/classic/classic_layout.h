#pragma once

#include <QObject>
#include <QtGlobal>
#include <QtQml/qqmlregistration.h>

// The classic view's arrangement at a width: where the sidebar goes, whether the categories menu
// button shows, and how the list, the sidebar and the preview pane share the body.
struct ClassicArrangement {
    enum class Body {
        listOnly,              // lite and narrow: the list alone, the sidebar in the drawer
        sidebarList,           // lite and wide: sidebar · list
        sidebarListPreview,    // wide in TV mode: sidebar · list · stacked preview 300 wide
        sidebarPreviewAndList, // wide: sidebar · a column of the preview (300 high) and the list
        previewAndList,        // narrow: a column of the player (at most 45 % high) and the list
    };

    bool wide = false;
    // The sidebar sits in a drawer, opened from the menu button of the top bar.
    bool drawer = false;
    Body body = Body::listOnly;
    qreal sidebarWidth = 0;

    bool operator==(const ClassicArrangement&) const = default;
};

inline constexpr qreal classicWideWidth = 900;
inline constexpr qreal classicPickerNameWidth = 1100;
inline constexpr qreal classicOneRowWidth = 1200;
inline constexpr qreal classicBrandNameArea = 430;
inline constexpr qreal classicTallListHeight = 460;

ClassicArrangement classicArrangement(qreal width, bool lite, bool tv, bool hasIndex);
// The top bar is one row from 1200 wide, and always in TV mode.
bool classicTopBarOneRow(qreal width, bool tv);
// The playlist picker shows only its icon below 1100.
bool classicPickerCompact(qreal width);
// The product's name beside the brand mark in the one-row bar needs a left area of 430.
bool classicBrandNameShown(qreal leftArea);
// A list area from 460 high is tall.
bool classicListTall(qreal height);

// The same rules for QML.
class ClassicLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // {wide, drawer, body (the Body name), sidebarWidth}
    Q_INVOKABLE QVariantMap arrangement(qreal width, bool lite, bool tv, bool hasIndex) const;
    Q_INVOKABLE bool topBarOneRow(qreal width, bool tv) const { return classicTopBarOneRow(width, tv); }
    Q_INVOKABLE bool pickerCompact(qreal width) const { return classicPickerCompact(width); }
    Q_INVOKABLE bool brandNameShown(qreal leftArea) const { return classicBrandNameShown(leftArea); }
    Q_INVOKABLE bool listTall(qreal height) const { return classicListTall(height); }
};
