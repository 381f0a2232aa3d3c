/*
 * Derives what the about section shows on each read instead of storing it: the version card from
 * the update controller's status, the legal links from the locale, the licences from the registry.
 * Setting the controller or the locale name stores the value and emits changed, as does a change
 * in the update controller, and the properties are then read again. The actions go the other way,
 * to the update controller or the application controller, and do nothing without one.
 */
#include "app/screens/settings/about_section_state.h"

#include <cmath>

#include "app/app/app_controller.h"
#include "app/l10n/app_version_text.h"
#include "app/app/bundled_licenses.h"
#include "app/app/site_links.h"
#include "app/l10n/app_localizations_lookup.h"
#include "core/util/start_detached.h"

namespace {

const AppLocalizations& aboutTableOf(const QString& localeName)
{
    // The support test looks at the language alone, so the other parts of a tag cannot rule it
    // out, while the lookup still gets the full locale. An unsupported language uses the current
    // table.
    const AppLocale locale = AppLocale::fromTag(localeName);
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

// Unlike the table lookup, this keeps a language the interface does not support; only an empty
// name falls back to the current locale.
AppLocale aboutLocaleOf(const QString& localeName)
{
    return localeName.isEmpty() ? currentLocale() : AppLocale::fromTag(localeName);
}

} // namespace

VersionCardView versionCardFor(const AppLocalizations& l10n, UpdateController::Status status,
                               const QString& latest, bool installable, double progress, bool serviceHost)
{
    using Status = UpdateController::Status;
    VersionCardView view;
    switch (status) {
    case Status::idle:
        break;
    case Status::checking:
        view.statusLine = l10n.settingsUpdatesChecking();
        break;
    case Status::upToDate:
        view.statusLine = l10n.settingsUpdatesUpToDate();
        break;
    case Status::available:
        view.statusLine = l10n.settingsUpdatesAvailable(latest);
        break;
    case Status::downloading:
        // Clamping keeps the percentage within 0 to 100, and rounding down keeps 100 for a
        // finished download: 0.999 gives 99.
        view.statusLine = l10n.settingsUpdatesDownloading(int(std::floor(std::clamp(progress, 0.0, 1.0) * 100)));
        break;
    case Status::installing:
        view.statusLine = l10n.settingsUpdatesInstalling();
        break;
    case Status::installFailed:
        view.statusLine = l10n.settingsUpdatesInstallFailed();
        break;
    case Status::failed:
        view.statusLine = l10n.settingsUpdatesFailed();
        break;
    }
    const bool busy = UpdateController::isBusy(status);
    const bool offer = status == Status::available || status == Status::installFailed;
    // A state that is neither an offer nor busy can at most offer a check. A busy one without an
    // offer, handled next, keeps its status line and gets no button.
    if (!offer && !busy) {
        view.check = serviceHost;
        return view;
    }
    if (!offer) return view;
    // After a failed install this is false even for an installable version, so with a service host
    // the download button stands alone and filled. downloadFilled can be true while download is
    // false, and matters only when the button is shown.
    view.install = status == Status::available && !latest.isEmpty() && installable;
    view.download = serviceHost;
    view.downloadFilled = !view.install;
    return view;
}

QString tvAddressOf(const QUrl& uri)
{
    // A path of "/tv/" gives the host followed by "/tv", and a lone "/" leaves just the host. One
    // final slash is cut, not several.
    QString path = uri.path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return uri.host(QUrl::FullyDecoded) + path;
}

AboutSectionState::AboutSectionState(QObject* parent)
    : QObject(parent), versionLabel_(loadVersionLabel().value_or(QString()))
{
}

AboutSectionState::~AboutSectionState() = default;

void AboutSectionState::setController(AppController* controller)
{
    if (controller_ == controller) return;
    controller_ = controller;
    // The old connection must go before the new one is made, or the previous update controller
    // would keep emitting changed here. On the first call the handle is empty and nothing happens.
    disconnect(updatesConnection_);
    // Read once per controller. The QPointer turns null if the update controller is destroyed, and
    // the card then falls back to idle.
    updates_ = controller ? controller->updates() : nullptr;
    if (updates_) updatesConnection_ = connect(updates_, &UpdateController::changed, this, &AboutSectionState::changed);
    emit changed();
}

void AboutSectionState::setLocaleName(const QString& name)
{
    if (localeName_ == name) return;
    localeName_ = name;
    emit changed();
}

UpdateController* AboutSectionState::updates() const
{
    return updates_.data();
}

QString AboutSectionState::title() const
{
    // Without a label the joined text ends in a space, which trimmed() removes.
    return (QStringLiteral("Vexilon ") + versionLabel_).trimmed();
}

VersionCardView AboutSectionState::view() const
{
    // A non-empty download link is what counts as having a service host.
    const bool host = !SiteLinks::download().isEmpty();
    const UpdateController* updating = updates();
    if (!updating)
        return versionCardFor(aboutTableOf(localeName_), UpdateController::Status::idle, {}, false, 0, host);
    return versionCardFor(aboutTableOf(localeName_), updating->status(), updating->latestVersion(),
                          updating->installable(), updating->progress(), host);
}

QString AboutSectionState::installedFile() const
{
    const UpdateController* updating = updates();
    return updating ? updating->installedFile() : QString();
}

QVariantList AboutSectionState::legalPages() const
{
    QVariantList pages;
    const AppLocale locale = aboutLocaleOf(localeName_);
    const AppLocalizations& l10n = aboutTableOf(localeName_);
    const struct {
        const char* key;
        QString label;
        QUrl url;
    } all[] = {{"legal-terms", l10n.settingsLegalTerms(), SiteLinks::termsFor(locale)},
               {"legal-privacy", l10n.settingsLegalPrivacy(), SiteLinks::privacyFor(locale)},
               {"legal-support", l10n.settingsLegalSupport(), SiteLinks::supportFor(locale)}};
    for (const auto& page : all) {
        // A page without a link is left out, so the list may hold fewer than three entries, still
        // in this order.
        if (page.url.isEmpty()) continue;
        pages.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(page.key)},
                                 {QStringLiteral("label"), page.label},
                                 {QStringLiteral("url"), page.url}});
    }
    return pages;
}

void AboutSectionState::checkNow()
{
    if (UpdateController* updating = updates())
        startDetached(updating->checkNow(), QStringLiteral("No se pudo buscar una actualización"));
}

void AboutSectionState::install()
{
    if (UpdateController* updating = updates()) updating->startInstall();
}

void AboutSectionState::openDownloads()
{
    const QUrl link = SiteLinks::downloadFor(aboutLocaleOf(localeName_));
    if (controller_ && !link.isEmpty()) controller_->openSiteLink(link);
}

QVariantList AboutSectionState::licenseEntries() const
{
    QVariantList entries;
    for (const LicenseEntry& entry : LicenseRegistry::instance().entries())
        entries.append(QVariantMap{{QStringLiteral("packages"), entry.packages.join(QStringLiteral(", "))},
                                   {QStringLiteral("text"), entry.text}});
    return entries;
}
