/*
 * The tasks finish without suspending: entering reports false, diagnostics an empty map.
 */
#include "app/player/pip/pip_platform.h"

QCoro::Task<bool> NoPipPlatform::enter()
{
    co_return false;
}

QCoro::Task<void> NoPipPlatform::openSystemSettings()
{
    co_return;
}

QCoro::Task<QVariantMap> NoPipPlatform::diagnostics()
{
    co_return QVariantMap{};
}
