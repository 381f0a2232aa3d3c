import QtQuick
import Vexilo
import VexiloDev

// The gallery's detail page over a sample title for the developer gallery page; `kind` is
// "movie", "series" or "plain". Escape closes it.
Rectangle {
    id: demo
    objectName: "detail-page-demo"
    color: Theme.background

    property string kind: "movie"

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    DetailPageSample {
        id: sample
        kind: demo.kind
    }
    Binding {
        target: sample.model
        property: "language"
        value: l10n.localeName
    }

    GalleryDetailPage {
        anchors.fill: parent
        focus: true
        model: sample.model
        onCloseRequested: demo.destroy()
    }
}
