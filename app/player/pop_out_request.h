#pragma once

#include "app/l10n/app_locale.h"
#include "core/models/channel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the main window hands to a pop-out window process: the entry to play, where to start and
// the interface language. Crosses the process boundary as "request.json" in a private temporary
// folder named on the window's command line.
struct PopOutRequest {
    static constexpr const char* fileName = "request.json";
    static constexpr const char* folderPrefix = "vexilotv_popout_";
    static constexpr const char* presenceFolderPrefix = "vexilotv_presence_";
    static constexpr const char* requestArgument = "--pop-out=";
    static constexpr const char* presenceArgument = "--presence-file=";
    static constexpr const char* titleArgument = "--window-title=";
    static constexpr const char* positionArgument = "--window-pos=";
    // Requests larger than this are not read: an entry's texts and headers are far smaller.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    // Only name, url, headers, logo and group cross to the window.
    ChannelPtr item;
    std::chrono::microseconds start{0}; // zero: from the beginning
    std::optional<AppLocale> locale;    // only its language reaches the window

    // Compact UTF-8 JSON with the keys in the file's fixed order: "name", "url", "headers", then
    // "logo", "group", "startMs" (whole milliseconds, only above zero) and "locale" when present.
    QByteArray toJson() const;

    // The request in a JSON text, or none when it is not acceptable: not an object, "url" not a
    // non-empty string, "name" not a string, or "logo" or "group" neither a string nor null.
    // Header values that are not strings keep their JSON text ("7", "true"); a "startMs" that is
    // not an integer above zero starts from the beginning; "locale" keeps its language only.
    static std::optional<PopOutRequest> fromJson(QByteArrayView json);

    // The request named by the first "--pop-out=" argument, or none. The request's folder is
    // deleted afterwards whatever the outcome, but only when it is one of ours: a folder
    // "vexilotv_popout_*" directly in the system's temporary folder, not a symbolic link.
    static std::optional<PopOutRequest> fromArgs(const QStringList& arguments);

    // The path of the first "--presence-file=" argument, accepted only as "window_<digits>.json"
    // directly in a "vexilotv_presence_*" folder of the system's temporary folder (the window
    // rewrites and finally deletes that file, so it must never name anything else). The path
    // comes back cleaned and absolute.
    static std::optional<QString> presenceFileFromArgs(const QStringList& arguments);
};

// The folder's cleaned absolute path when it lies directly in the system's temporary folder, its
// name begins with the prefix and it is not a symbolic link; otherwise none. It need not exist.
std::optional<QString> ownTemporaryFolder(const QString& folder, const QString& prefix);
