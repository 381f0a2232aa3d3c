#pragma once

// Fetches movie and series details from Xtream panels ("player_api.php" with the info actions)
// and cast photos from the encyclopedia's page summaries. The media-info issue gives it its
// requests.
class HttpMediaInfoLoader {
public:
    HttpMediaInfoLoader() = default;
};
