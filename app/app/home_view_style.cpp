/*
 * Turns the home screen choice into its stored text and back; the match is exact, so text in
 * another letter case gives nothing.
 */
#include "home_view_style.h"

QString homeViewStyleName(HomeViewStyle style)
{
    return style == HomeViewStyle::classic ? QStringLiteral("classic") : QStringLiteral("enhanced");
}

std::optional<HomeViewStyle> parseHomeViewStyle(const std::optional<QString>& stored)
{
    if (!stored) return std::nullopt;
    if (*stored == QLatin1String("enhanced")) return HomeViewStyle::enhanced;
    if (*stored == QLatin1String("classic")) return HomeViewStyle::classic;
    return std::nullopt;
}
