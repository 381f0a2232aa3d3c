#pragma once

#include <QString>

#include <optional>

// The two home screens; stored by name under "home_view".
enum class HomeViewStyle { enhanced, classic };

inline constexpr const char* homeViewKey = "home_view";

// "enhanced" or "classic".
QString homeViewStyleName(HomeViewStyle style);
// Nothing for an absent value or a text that names no style.
std::optional<HomeViewStyle> parseHomeViewStyle(const std::optional<QString>& stored);
