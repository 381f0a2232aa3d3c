#pragma once

#include <QString>

#include <functional>
#include <optional>

// File names of downloads. Pure: nothing here touches the disk.

// A name for an entry's file: its title (an episode as "Show - S01E02") with what a file name
// cannot hold turned into spaces, cut to 120 UTF-16 units and 180 UTF-8 bytes, "video" when
// nothing is left, then the extension. Always one plain name, never a path.
QString downloadFileName(const QString& extension, const QString& title);

// The name itself when it is free, else "base (2).ext", "base (3).ext"... the first free one.
QString uniqueFileName(const QString& name, const std::function<bool(const QString&)>& exists);

// ".mp4", ".m4v", ".mkv", ".mov", ".avi" or ".webm": from the URL's path, else from the
// response's media type, else ".mp4".
QString downloadExtensionFor(const QString& url, const std::optional<QString>& contentType);

// Whether a response's type is certainly not a video: text, a playlist or a data document.
// An unlabelled response passes.
bool isNotVideoContentType(const std::optional<QString>& contentType);
