import QtQuick
import Vexilo

// A gallery card over one row of a list of gallery items (a shelf's or the category grid's): the
// row's fields bound to the card's. Its place, size and actions are the list's.
GalleryCard {
    required property int index
    required property var model

    holdOk: true
    title: model.title
    headline: model.headline
    subtitle: model.subtitle
    logo: model.logo
    initial: model.initial
    hasRating: model.rating >= 0
    ratingText: model.ratingText
    ratingColor: model.rating >= 0 ? model.ratingColor : "transparent"
    liveProgress: model.liveProgress
    progress: model.progress
    watched: model.watched
    watchedEpisodes: model.watchedEpisodes
    episodeCount: model.episodeCount
    isVod: model.isVod
}
