import QtQuick
import Vexilo

// The favourite star of an info pane. `toggle` is the entry's favourite control:
// { isFavorite(), toggle(), addLabel, removeLabel, library }; the star follows the library.
FavoriteButton {
    id: star
    objectName: "info-favorite"

    property var favoriteToggle: null
    property int revision: 0

    favorite: {
        revision
        return favoriteToggle !== null && favoriteToggle.isFavorite()
    }
    onToggleRequested: if (star.favoriteToggle !== null) star.favoriteToggle.toggle()
    addTooltip: favoriteToggle && favoriteToggle.addLabel ? favoriteToggle.addLabel : L10n.texts.favoritesAdd
    removeTooltip: favoriteToggle && favoriteToggle.removeLabel ? favoriteToggle.removeLabel : L10n.texts.favoritesRemove
    iconSize: 28
    color: Theme.secondaryText

    Connections {
        target: star.favoriteToggle && star.favoriteToggle.library ? star.favoriteToggle.library : null
        ignoreUnknownSignals: true
        function onChanged() { star.revision++ }
    }
}
