#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The maker's web service host, a build setting (VEXILO_SERVICE_HOST) read here only; empty when
// the build names none, and then nothing of the program reaches the service.
QString makerServiceHost();

// Tests put a host of their own in place of the build's (none restores it).
void overrideMakerServiceHost(std::optional<QString> host);

// "https://" and the host: the origin of the update manifest, the converter download and the
// online probe. Invalid while no host is set.
QUrl makerServiceOrigin();

// https://<host><path>, or an empty URL while no host is set.
QUrl makerServiceUrl(const QString& path);

// The host of the encyclopedia's page-summary service that gives cast photos, a build setting
// (VEXILO_PHOTO_SERVICE_HOST) like the maker's: empty unless a build names one, and then no
// photo is ever looked up.
QString photoServiceHost();

// Tests put a host of their own in place of the build's (none restores it).
void overridePhotoServiceHost(std::optional<QString> host);

// "https://" and the photo service's host; empty while none is set.
QUrl photoServiceOrigin();

// The phone-to-TV relay's address: the maker's service origin, unless a test put its loopback
// relay in its place (none restores the service).
QUrl tvListsServiceAddress();
void overrideTvListsServiceAddress(std::optional<QUrl> address);
