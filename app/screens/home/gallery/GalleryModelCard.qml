import QtQuick
import Vexilo

// A gallery card over one row of a list of gallery items (a shelf's or the category grid's): the
// row's fields bound to the card's. Its place, size and actions are the list's.
GalleryCard {
    required property int index
    required property var model

    holdOk: true
    // A card whose row left the list (one the list was still making when the list shrank) reads
    // nothing from it for the moment before it goes: it keeps the card's defaults.
    title: model.title ?? ""
    headline: model.headline ?? ""
    subtitle: model.subtitle ?? ""
    logo: model.logo ?? ""
    initial: model.initial ?? "?"
    hasRating: model.rating >= 0
    ratingText: model.ratingText ?? ""
    ratingColor: model.rating >= 0 ? model.ratingColor : "transparent"
    liveProgress: model.liveProgress ?? -1
    progress: model.progress ?? -1
    watched: model.watched ?? false
    watchedEpisodes: model.watchedEpisodes ?? 0
    episodeCount: model.episodeCount ?? 0
    isVod: model.isVod ?? true
}
