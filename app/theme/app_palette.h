#pragma once

#include <QRgb>

// The product's colours. Every screen reads them through the theme; nothing else spells them out.
namespace AppPalette {
inline constexpr QRgb primary = 0xFFFF5FC8;   // accent, focus, selection
inline constexpr QRgb onPrimary = 0xFF2A0A22; // text on the accent
inline constexpr QRgb secondary = 0xFF7C6CFF;
inline constexpr QRgb error = 0xFFFF6B7A;
inline constexpr QRgb surface = 0xFF161A42; // cards, fields
inline constexpr QRgb text = 0xFFEDEEFF;    // main text on surfaces
inline constexpr QRgb raised = 0xFF1F2457;  // raised surface
inline constexpr QRgb secondaryText = 0xFF9EA2D0;
inline constexpr QRgb outline = 0xFF2D3375;     // outlines, dividers
inline constexpr QRgb background = 0xFF0D0F2B;  // page background
inline constexpr QRgb window = 0xFF141840;      // dialogs and menus, opaque
inline constexpr QRgb dialogGlass = 0xE6141840; // dialogs at 90 %
inline constexpr QRgb menuGlass = 0xF2141840;   // menus at 95 %
inline constexpr QRgb warning = 0xFFF6C85F;
inline constexpr QRgb success = 0xFF4ADE9B;
inline constexpr QRgb caution = 0xFFFF9F43;  // between warning and error (signal bars)
inline constexpr QRgb liveDot = 0xFFFF4D4D;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb shadow = 0x66000000;
inline constexpr QRgb scrim = 0x8A000000;       // behind modal dialogs
inline constexpr QRgb glassBorder = 0x1FFFFFFF; // white at 12 %
inline constexpr QRgb kitOutline = 0x24FFFFFF;  // kit outlines and field borders
inline constexpr QRgb kitFieldFill = 0x40000000;
} // namespace AppPalette
