#pragma once

#include <QString>

#include <optional>

enum class MotionReason { reduceMotion, lite, learnedSlow, animate };

// What the welcome animation's decision looks at.
struct MotionInputs {
    bool lite = false;
    // The desktop asks for no animations.
    bool animationsDisabled = false;
    // The stored "welcome_motion_still" marker: the version code that ran too slowly.
    std::optional<QString> slowMarker;
    // The running version code; empty when unknown.
    QString versionCode;
};

// The first that applies: the desktop's request, lite mode, a slow marker left by this very
// version, else animate.
MotionReason decideMotion(const MotionInputs& inputs);

// "reduceMotion", "lite", "learnedSlow" or "animate".
QString motionReasonName(MotionReason reason);
