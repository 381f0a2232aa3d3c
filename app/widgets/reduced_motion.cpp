/*
 * Passes the motion policy's changes on to QML and reports reduced motion only while a policy
 * exists and does not animate.
 */
#include "app/widgets/reduced_motion.h"

#include "app/device/motion_policy.h"

ReducedMotion::ReducedMotion(QObject* parent) : QObject(parent), policy_(MotionPolicy::instance())
{
    if (policy_) connect(policy_, &MotionPolicy::changed, this, &ReducedMotion::activeChanged);
}

bool ReducedMotion::active() const
{
    return policy_ && !policy_->animates();
}
