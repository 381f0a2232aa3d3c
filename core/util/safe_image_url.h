#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Image addresses come from playlists, guides and panels, i.e. from strangers: only an absolute
// http or https address with a host may reach an image element. Anything else (file:, qrc:,
// data:, javascript:, relative paths) would let a list read local files or run other loaders.
// Gives the address to load, or nothing.
std::optional<QString> safeImageUrl(QStringView address);
std::optional<QString> safeImageUrl(const std::optional<QString>& address);
