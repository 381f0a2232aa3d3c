#pragma once

#include <QString>

#include <optional>

// The user's lite-mode choice, stored by name under "lite_mode". `automatic` is stored as
// "auto" (a C++ keyword, hence the longer name here).
enum class LiteModeSetting { automatic, on, off };

inline constexpr const char* liteModeSettingKey = "lite_mode";

// "auto", "on" or "off".
QString liteModeSettingName(LiteModeSetting setting);
// An absent, empty or unknown stored value reads as automatic.
LiteModeSetting parseLiteModeSetting(const std::optional<QString>& stored);
