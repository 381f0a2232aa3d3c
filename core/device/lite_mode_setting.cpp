/*
 * Turns the lite-mode choice into its stored word and back.
 */
#include "core/device/lite_mode_setting.h"

QString liteModeSettingName(LiteModeSetting setting)
{
    switch (setting) {
    case LiteModeSetting::on:
        return QStringLiteral("on");
    case LiteModeSetting::off:
        return QStringLiteral("off");
    case LiteModeSetting::automatic:
        break;
    }
    return QStringLiteral("auto");
}

LiteModeSetting parseLiteModeSetting(const std::optional<QString>& stored)
{
    // The comparison is case-sensitive, so "ON" reads as automatic, and an optional without a
    // value equals neither word.
    if (stored == QLatin1String("on")) return LiteModeSetting::on;
    if (stored == QLatin1String("off")) return LiteModeSetting::off;
    return LiteModeSetting::automatic;
}
