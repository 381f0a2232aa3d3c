import QtQuick
import QtQuick.Controls
import Vexilo

// The body of the common dialog on its glass card: badge, title, content and a wrapping row of
// actions. ReaderAlertDialog shows it modally; it can also stand alone (the gallery).
ReaderGlassCard {
    id: card

    property string icon
    property string tone: "brand"
    property string title
    // A small icon before the title, and the most lines the title takes (0: as many as it needs).
    property string titleIcon
    property int titleLines: 0
    // Plain content text; `content` may add elements (fields, lists) below it.
    property string text
    property Item content: null
    // Buttons in reading order; the dialog gives them the kit's look.
    property list<Item> actions
    property real maxWidth: 460
    // The height the card may take; longer content scrolls (desktop) or shrinks (television).
    property real maxHeight: Infinity

    readonly property bool television: TelevisionScope.active
    readonly property bool rightToLeft: L10n.texts.rightToLeft
    readonly property alias contentArea: contentArea
    readonly property alias actionRow: actionRow
    readonly property real availableBodyHeight: maxHeight - topPadding - bottomPadding

    solid: Theme.solidWindows
    padding: television ? 18 : 24
    implicitWidth: maxWidth

    function actionList() {
        const list = []
        for (let i = 0; i < actions.length; ++i) list.push(actions[i])
        return list
    }

    function placeInitialFocus() {
        return ReaderDialogFocus.placeInitialFocus(contentArea, actionList(), tone)
    }

    function adoptChildren() {
        if (content) {
            content.parent = contentColumn
            content.width = Qt.binding(() => contentColumn.width)
            ReaderDialogFocus.applyKit(content)
        }
        for (let i = 0; i < actions.length; ++i) {
            actions[i].parent = actionRow
            ReaderDialogFocus.applyKit(actions[i])
        }
    }

    // The column scrolls on desktop; on a television it is fitted to the screen instead.
    function placeColumn() {
        fit.child = null
        if (television) fit.child = column
        else column.parent = scroller.contentItem
    }

    onContentChanged: adoptChildren()
    onActionsChanged: adoptChildren()
    onTelevisionChanged: placeColumn()
    Component.onCompleted: {
        placeColumn()
        adoptChildren()
    }

    contentItem: Item {
        implicitWidth: card.maxWidth - card.leftPadding - card.rightPadding
        implicitHeight: card.television ? fit.implicitHeight
                                        : Math.min(column.implicitHeight, card.availableBodyHeight)

        Flickable {
            id: scroller
            objectName: "reader-dialog-scroller"
            anchors.fill: parent
            visible: !card.television
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // Clipping only when scrolling keeps the badge's glow whole.
            clip: contentHeight > height
            ScrollBar.vertical: ScrollBar {}
        }

        TvFitWidth {
            id: fit
            anchors.left: parent.left
            anchors.right: parent.right
            visible: card.television
            designWidth: card.maxWidth - 36
            availableHeight: card.availableBodyHeight
        }

        Column {
            id: column
            width: card.television ? fit.designWidth : scroller.width

            Keys.onPressed: (event) => {
                if (!card.television || event.key !== Qt.Key_Down || event.isAutoRepeat) return
                if (ReaderDialogFocus.moveDownFromTextField(contentArea, card.actionList()))
                    event.accepted = true
            }

            ReaderIconBadge {
                objectName: "reader-dialog-badge"
                visible: card.icon !== ""
                x: card.rightToLeft ? parent.width - width : 0
                icon: card.icon
                tone: card.tone
                size: card.television ? 44 : 56
            }
            Item {
                visible: card.icon !== ""
                width: 1
                height: card.television ? 8 : 14
            }
            Text {
                id: titleText
                objectName: "reader-dialog-title"
                readonly property real iconRoom: titleIcon.visible ? titleIcon.width + 12 : 0
                width: parent.width
                leftPadding: card.rightToLeft ? 0 : iconRoom
                rightPadding: card.rightToLeft ? iconRoom : 0
                // On the icon's side whatever the title's own script (a channel's Latin name in
                // an Arabic dialog).
                horizontalAlignment: card.rightToLeft ? Text.AlignRight : Text.AlignLeft
                text: card.title
                wrapMode: Text.Wrap
                maximumLineCount: card.titleLines > 0 ? card.titleLines : 1000
                elide: card.titleLines > 0 ? Text.ElideRight : Text.ElideNone
                color: Theme.text
                font.pixelSize: Theme.reader.type.headlineSmall
                font.weight: 800

                AppIcon {
                    id: titleIcon
                    objectName: "reader-dialog-title-icon"
                    visible: card.titleIcon !== ""
                    x: card.rightToLeft ? titleText.width - width : 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: card.television ? 26 : 30
                    height: width
                    name: card.titleIcon
                    color: Theme.primary
                }
            }
            Item {
                width: 1
                height: card.television ? 6 : 10
            }
            Item {
                id: contentArea
                objectName: "reader-dialog-content"
                width: parent.width
                implicitHeight: contentColumn.implicitHeight

                Column {
                    id: contentColumn
                    width: parent.width
                    spacing: 10

                    Text {
                        objectName: "reader-dialog-text"
                        visible: card.text !== ""
                        width: parent.width
                        text: card.text
                        wrapMode: Text.Wrap
                        color: Theme.secondaryText
                        font.pixelSize: Theme.reader.type.bodyMedium
                        lineHeight: 1.15
                    }
                }
            }
            Item {
                visible: card.actions.length > 0
                width: 1
                height: card.television ? 12 : 20
            }
            WrapRow {
                id: actionRow
                objectName: "reader-dialog-actions"
                visible: card.actions.length > 0
                width: parent.width
                spacing: 10
                runSpacing: 8
                mirrored: card.rightToLeft
            }
        }
    }
}
