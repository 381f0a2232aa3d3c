/*
 * Builds both themes for the current mode and replaces them when the television flag changes. The
 * palette getters read fixed constants, so they are the same in both modes and need no signal.
 */
#include "app/theme/theme.h"

#include "app/theme/app_palette.h"
#include "app/tv/television_scope.h"
#include "app/theme/reader_tone.h"

Theme::Theme(QObject* parent) : QObject(parent)
{
    rebuild();
    // Rebuilding comes before the signal because bindings read app and reader again as soon as it
    // fires. Passing this as context ends the connection with the Theme.
    connect(TelevisionScope::instance(), &TelevisionScope::activeChanged, this, [this] {
        rebuild();
        emit themeChanged();
    });
}

void Theme::rebuild()
{
    m_app = buildAppTheme(TelevisionScope::of());
    // Derived from the m_app just built, so the order matters.
    m_reader = readerTheme(m_app);
}

QColor Theme::primary()
{
    return QColor::fromRgba(AppPalette::primary);
}
QColor Theme::onPrimary()
{
    return QColor::fromRgba(AppPalette::onPrimary);
}
QColor Theme::secondary()
{
    return QColor::fromRgba(AppPalette::secondary);
}
QColor Theme::error()
{
    return QColor::fromRgba(AppPalette::error);
}
QColor Theme::warning()
{
    return QColor::fromRgba(AppPalette::warning);
}
QColor Theme::success()
{
    return QColor::fromRgba(AppPalette::success);
}
QColor Theme::surface()
{
    return QColor::fromRgba(AppPalette::surface);
}
QColor Theme::raised()
{
    return QColor::fromRgba(AppPalette::raised);
}
QColor Theme::text()
{
    return QColor::fromRgba(AppPalette::text);
}
QColor Theme::secondaryText()
{
    return QColor::fromRgba(AppPalette::secondaryText);
}
QColor Theme::outline()
{
    return QColor::fromRgba(AppPalette::outline);
}
QColor Theme::background()
{
    return QColor::fromRgba(AppPalette::background);
}
QColor Theme::glassBorder()
{
    return QColor::fromRgba(AppPalette::glassBorder);
}
QColor Theme::windowColor()
{
    return QColor::fromRgba(AppPalette::window);
}
QColor Theme::glassColor()
{
    return QColor::fromRgba(AppPalette::dialogGlass);
}
QColor Theme::scrim()
{
    return QColor::fromRgba(AppPalette::scrim);
}

QColor Theme::toneColor(const QString& tone) const
{
    // An unknown name such as "Info" becomes brand.
    return readerToneColor(readerToneFromName(tone).value_or(ReaderTone::brand));
}

QColor Theme::withOpacity(const QColor& color, qreal opacity) const
{
    // The leading :: picks the free function; without it this method would call itself forever.
    return ::withOpacity(color, opacity);
}
