#pragma once

#include <QDateTime>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

#include "core/update/update_public_keys.h"
#include "core/update/update_release.h"
#include "core/util/service_host.h"

// What both update controllers take from the program entry.
struct UpdateSettings {
    // The maker's web service: https only (plain http is accepted for a loopback host only).
    QUrl origin = makerServiceOrigin();
    QString platformKey = QString::fromLatin1(updatePlatformKey);
    UpdatePublicKeys keys = updatePublicKeys();
    std::chrono::milliseconds requestLimit{10000};
    std::chrono::milliseconds downloadIdleLimit{600000};
    // Far above a real manifest (a few hundred bytes).
    qint64 manifestLimit = 64 * 1024;
    // The user's cache folder; each download gets a fresh private folder inside it.
    QString cacheFolder;
    // Where a verified release file is put for the user (their downloads folder).
    QString destinationFolder;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Shows a file in the file manager.
    std::function<void(const QString&)> reveal;
    // A self-replacing install would start the verified installer detached and then end the
    // program, after the store's pending saves. A distribution package cannot replace itself,
    // so nothing calls these here; they stay as the places to put that.
    std::function<bool(const QString& installer, const QStringList& arguments)> launchInstaller;
    std::function<void(int exitCode)> exitProgram;
};

// "Vexilon/<version> (<platform>)".
QByteArray updateUserAgent(const QString& version, const QString& platformKey);

// True for an https origin, or plain http on a loopback host.
bool isTrustedUpdateOrigin(const QUrl& origin);
