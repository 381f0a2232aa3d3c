#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/update/update_controller.h"

class AppController;
class AppLocalizations;

// What the version card shows for one state of the update controller.
struct VersionCardView {
    QString statusLine; // empty: none
    bool check = false;
    bool install = false;
    bool download = false;
    // The download button is the filled one when no install button stands before it.
    bool downloadFilled = false;
};

// `installable`: a newer version is known and either its release is, or no manifest was read
// yet. Without a service host nothing offers a check or a download.
VersionCardView versionCardFor(const AppLocalizations& l10n, UpdateController::Status status,
                               const QString& latest, bool installable, double progress, bool serviceHost);

// The short address of a site link for a television: host and path, without a final "/", no
// scheme, query or fragment.
QString tvAddressOf(const QUrl& uri);

// The about section's state: the version card over the update controller, the legal links of
// the maker's site and the licence page's entries. Follows the controller and the language.
class AboutSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool showCheck READ showCheck NOTIFY changed)
    Q_PROPERTY(bool showInstall READ showInstall NOTIFY changed)
    Q_PROPERTY(bool showDownload READ showDownload NOTIFY changed)
    Q_PROPERTY(bool downloadFilled READ downloadFilled NOTIFY changed)
    Q_PROPERTY(QString installedFile READ installedFile NOTIFY changed)
    Q_PROPERTY(QVariantList legalPages READ legalPages NOTIFY changed)

public:
    explicit AboutSectionState(QObject* parent = nullptr);
    ~AboutSectionState() override;

    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    QString localeName() const { return localeName_; }
    void setLocaleName(const QString& name);

    // "Vexilon" and the version label, or "Vexilon" alone without one.
    QString title() const;
    QString versionLabel() const { return versionLabel_; }
    QString statusLine() const { return view().statusLine; }
    bool showCheck() const { return view().check; }
    bool showInstall() const { return view().install; }
    bool showDownload() const { return view().download; }
    bool downloadFilled() const { return view().downloadFilled; }
    QString installedFile() const;
    // One {key, label, url} per legal page (terms, privacy, support); none without a host.
    QVariantList legalPages() const;

    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void install();
    // The downloads page of the maker's site in the interface language.
    Q_INVOKABLE void openDownloads();
    Q_INVOKABLE QString tvAddress(const QUrl& uri) const { return tvAddressOf(uri); }
    // One {packages, text} per registered licence entry.
    Q_INVOKABLE QVariantList licenseEntries() const;

signals:
    void changed();

private:
    VersionCardView view() const;
    UpdateController* updates() const;

    QPointer<AppController> controller_;
    QPointer<UpdateController> updates_;
    QMetaObject::Connection updatesConnection_;
    QString localeName_;
    QString versionLabel_;
};
