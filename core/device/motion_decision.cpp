/*
 * Picks one reason by a fixed order of checks and gives reasons their text names.
 */
#include "core/device/motion_decision.h"

MotionReason decideMotion(const MotionInputs& inputs)
{
    if (inputs.animationsDisabled) return MotionReason::reduceMotion;
    if (inputs.lite) return MotionReason::lite;
    // A marker counts for its own version only: "41" stored while "42" runs does not stop the
    // animation.
    if (inputs.slowMarker && *inputs.slowMarker == inputs.versionCode) return MotionReason::learnedSlow;
    return MotionReason::animate;
}

QString motionReasonName(MotionReason reason)
{
    switch (reason) {
    case MotionReason::reduceMotion:
        return QStringLiteral("reduceMotion");
    case MotionReason::lite:
        return QStringLiteral("lite");
    case MotionReason::learnedSlow:
        return QStringLiteral("learnedSlow");
    case MotionReason::animate:
        break;
    }
    return QStringLiteral("animate");
}
