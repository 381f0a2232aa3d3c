/*
 * Maps tone names to tones and tones to palette colours. A new tone needs an entry in both
 * functions, or its name is unknown and its colour falls back to primary.
 */
#include "app/theme/reader_tone.h"

#include "app/theme/app_palette.h"

QColor readerToneColor(ReaderTone tone)
{
    switch (tone) {
    case ReaderTone::brand:
        return QColor::fromRgba(AppPalette::primary);
    case ReaderTone::info:
        return QColor::fromRgba(AppPalette::secondary);
    case ReaderTone::warning:
        return QColor::fromRgba(AppPalette::warning);
    case ReaderTone::danger:
        return QColor::fromRgba(AppPalette::error);
    case ReaderTone::success:
        return QColor::fromRgba(AppPalette::success);
    }
    // Reached only by a value outside the cases above.
    return QColor::fromRgba(AppPalette::primary);
}

std::optional<ReaderTone> readerToneFromName(QStringView name)
{
    // Matching is exact and case-sensitive: "Brand" gives nullopt.
    if (name == u"brand") return ReaderTone::brand;
    if (name == u"info") return ReaderTone::info;
    if (name == u"warning") return ReaderTone::warning;
    if (name == u"danger") return ReaderTone::danger;
    if (name == u"success") return ReaderTone::success;
    return std::nullopt;
}
