/*
 * Decides whether the running version is below a minimum version and keeps that floor in the
 * store. The constructor restores the last floor, so the blocked state is known before any request
 * is made. check() then fetches the manifest, replaces the floor, stores it and signals only when
 * the blocked state changes.
 */
#include "app/update/forced_update_controller.h"

#include "app/update/update_fetch.h"
#include "app/update/update_manifest_fetch.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"

namespace {
const QString floorKey = QStringLiteral("forced_update_floor");
// An upper bound on the configured limit: a setting of 20 s is cut to 8 s, while 5 s stays as it
// is.
constexpr std::chrono::milliseconds forcedRequestLimit{8000};
} // namespace

ForcedUpdateController::ForcedUpdateController(std::shared_ptr<KeyValueStore> store,
                                               std::optional<AppVersion> running, UpdateSettings settings,
                                               QObject* parent)
    : QObject(parent), store_(std::move(store)), running_(running), settings_(std::move(settings))
{
    floor_ = AppVersion::tryParse(store_->getString(floorKey));
    // Without a stored floor or a known running version nothing is blocked, and a version equal to
    // the floor is allowed.
    blocked_ = floor_ && running_ && *floor_ > *running_;
}

void ForcedUpdateController::startCheck(bool force)
{
    QCoro::Task<void> checking = check(force);
    QCoro::connect(std::move(checking), this, [] {});
}

QCoro::Task<void> ForcedUpdateController::check(bool force)
{
    if (!running_) co_return;
    const QDateTime now = settings_.now();
    if (!force && lastCheck_ && lastCheck_->secsTo(now) < spacingSeconds) co_return;
    // Stamped before the request, so a failed check also counts towards the spacing. After a check
    // at 12:00, an unforced one at 12:29 returns at once and one at 12:30 goes ahead.
    lastCheck_ = now;
    try {
        ++fetches_;
        const std::chrono::milliseconds limit = std::min(settings_.requestLimit, forcedRequestLimit);
        QCoro::Task<std::optional<UpdateManifest>> fetching =
            fetchUpdateManifest(settings_, *running_, limit);
        const std::optional<UpdateManifest> manifest = co_await std::move(fetching);
        if (!manifest) co_return;
        // A manifest with no minimum for this platform lifts the floor, whereas a missing manifest
        // has already returned and left it untouched.
        floor_ = manifest->minimums.contains(settings_.platformKey)
                     ? std::optional<AppVersion>(manifest->minimums.value(settings_.platformKey))
                     : std::nullopt;
        // A failed write is only logged, because the floor in memory still decides the blocked
        // state below.
        try {
            if (floor_) {
                QCoro::Task<void> writing = store_->setString(floorKey, floor_->toString());
                co_await std::move(writing);
            } else {
                QCoro::Task<void> removing = store_->remove(floorKey);
                co_await std::move(removing);
            }
        } catch (const std::exception& e) {
            consoleLine(QStringLiteral("No se pudo guardar la versión mínima: ") +
                        QString::fromLocal8Bit(e.what()));
        }
        const bool blocked = floor_ && *floor_ > *running_;
        if (blocked != blocked_) {
            blocked_ = blocked;
            emit blockedChanged();
        }
    } catch (const UpdateError& e) {
        // A status other than 200 ends the check silently; anything else is worth a line.
        if (!e.text().startsWith(QLatin1String("HTTP ")))
            consoleLine(QStringLiteral("Consulta de versión mínima fallida: ") + redactUrls(e.text()));
    }
}
