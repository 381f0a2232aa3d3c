import QtQuick
import QtQuick.Controls
import Vexilo

// Shows the home's own questions when its dialogs ask for them (the complete list, the panel's
// guide, the view choice, clearing the history) and gives the answers back. A question still open when this goes is
// answered "none".
Item {
    id: questions

    // The home's state: its `dialogs` ask, this answers.
    property HomeController home: null
    readonly property HomeDialogs dialogs: home ? home.dialogs : null

    // Opens the view choice over the window of `context` and calls `done` with the style
    // confirmed, or "enhanced" when the dialog closed without one.
    function showHomeViewChoiceDialog(context, done) {
        const dialog = viewChoice.createObject(context, { destroyOnClose: true }) as HomeViewChoiceDialog
        dialog.finished.connect(function (style) { done(style === "classic" ? "classic" : "enhanced") })
        dialog.open()
        return dialog
    }

    Connections {
        target: questions.dialogs
        function onCompleteListRequested(sourceName) {
            completeList.sourceName = sourceName
            completeList.open()
        }
        function onPanelGuideRequested(sourceName) {
            panelGuide.sourceName = sourceName
            panelGuide.open()
        }
        function onClearHistoryRequested() { clearHistory.open() }
        function onHomeViewChoiceRequested() {
            questions.showHomeViewChoiceDialog(questions, function (style) {
                if (questions.dialogs) questions.dialogs.answerHomeView(style)
            })
        }
    }

    CompleteListDialog {
        id: completeList
        onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerCompleteList(value) }
    }
    PanelGuideDialog {
        id: panelGuide
        onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerPanelGuide(value) }
    }
    ClearHistoryDialog {
        id: clearHistory
        onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerClearHistory(value) }
    }
    Component {
        id: viewChoice
        HomeViewChoiceDialog {}
    }

    Component.onDestruction: {
        if (!dialogs) return
        if (completeList.opened) dialogs.answerCompleteList(undefined)
        if (panelGuide.opened) dialogs.answerPanelGuide(undefined)
        if (clearHistory.opened) dialogs.answerClearHistory(undefined)
    }
}
