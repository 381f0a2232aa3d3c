import QtQuick
import Vexilo

// The favourite star of an info pane over a host whose entry is the pane's; the host follows
// the library.
FavoriteButton {
    id: star
    objectName: "info-favorite"

    property PlayerViewHost favoriteHost: null

    favorite: favoriteHost !== null && favoriteHost.favorite
    onToggleRequested: if (star.favoriteHost !== null) star.favoriteHost.toggleShownFavorite()
    addTooltip: favoriteHost && favoriteHost.favoriteAddLabel.length > 0 ? favoriteHost.favoriteAddLabel
                                                                         : L10n.texts.favoritesAdd
    removeTooltip: favoriteHost && favoriteHost.favoriteRemoveLabel.length > 0 ? favoriteHost.favoriteRemoveLabel
                                                                               : L10n.texts.favoritesRemove
    iconSize: 28
    color: Theme.secondaryText
}
