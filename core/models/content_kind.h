#pragma once

#include <QStringView>

// What an entry is, told by its URL. The numeric values are stored in snapshots.
enum class ContentKind { live = 0, movie = 1, series = 2 };

// A URL that ends like a panel stream ("/movie/<user>/<password>/<file>", with "live" or
// "series" in place of "movie", any letter case, an optional query or fragment) gives that
// kind; every other URL is a live channel. White space around the URL is ignored.
ContentKind contentKindOfUrl(QStringView url);
