#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include "app/downloads/conversion_engine.h"
#include "core/downloads/engine_release.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/loopback_http_server.h"

// A loopback copy of the maker's converter downloads: a signed "ffmpeg.json" for "linux-x64"
// (keys made by the test) and the build it names, with the engine settings that fetch from it.
class EngineReleaseServer {
public:
    static constexpr const char* platform = "linux-x64";

    // A build: a script that answers the version query as an LGPL ffmpeg does and, when
    // `marker` is given, touches that file on every start.
    static QByteArray build(const QString& marker = {}, int padding = 0)
    {
        QByteArray script = "#!/bin/sh\n";
        if (!marker.isEmpty()) script += "touch '" + QFile::encodeName(marker) + "'\n";
        script += "echo 'ffmpeg version 7.1 Copyright (c) the authors'\n"
                  "echo 'configuration: --enable-shared'\n";
        if (padding > 0) script += "#" + QByteArray(padding, '#') + "\n";
        return script;
    }

    // Publishes the build and the manifest entry naming it; gives the entry.
    EngineRelease publish(const QByteArray& executable)
    {
        EngineRelease release;
        release.version = QStringLiteral("7.1");
        release.file = QStringLiteral("ffmpeg-7.1");
        release.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(executable, QCryptographicHash::Sha256).toHex());
        release.size = executable.size();
        release.license = QStringLiteral("LGPL-2.1-or-later");
        release.source = QStringLiteral("https://example.invalid/src");
        release.kid = QStringLiteral("k1");
        release.sig = key.signBase64Url(release.message(QString::fromLatin1(platform)));
        server.route("/download/" + release.file.toUtf8(), HttpResponse::text(executable));
        server.route("/download/ffmpeg.json", HttpResponse::text("{\"schema\":1,\"platforms\":{\"" +
                                                                 QByteArray(platform) + "\":" + release.toJson() +
                                                                 "}}"));
        return release;
    }

    ConversionEngineSettings settings(const QString& folder) const
    {
        ConversionEngineSettings s;
        s.folder = folder;
        s.origin = server.url(QStringLiteral("/"));
        s.keys = {{QStringLiteral("k1"), key.publicKey()}};
        s.platformKey = QString::fromLatin1(platform);
        s.systemSearchPath = {};
        return s;
    }

    LoopbackHttpServer server;
    Ed25519TestKey key;
};
