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

    // Made on their first question and kept: most starts ask none of them.
    property CompleteListDialog completeList: null
    property PanelGuideDialog panelGuide: null
    property ClearHistoryDialog clearHistory: null

    Connections {
        target: questions.dialogs
        function onCompleteListRequested(sourceName) {
            if (!questions.completeList)
                questions.completeList = completeListDialog.createObject(questions) as CompleteListDialog
            questions.completeList.sourceName = sourceName
            questions.completeList.open()
        }
        function onPanelGuideRequested(sourceName) {
            if (!questions.panelGuide)
                questions.panelGuide = panelGuideDialog.createObject(questions) as PanelGuideDialog
            questions.panelGuide.sourceName = sourceName
            questions.panelGuide.open()
        }
        function onClearHistoryRequested() {
            if (!questions.clearHistory)
                questions.clearHistory = clearHistoryDialog.createObject(questions) as ClearHistoryDialog
            questions.clearHistory.open()
        }
        function onHomeViewChoiceRequested() {
            questions.showHomeViewChoiceDialog(questions, function (style) {
                if (questions.dialogs) questions.dialogs.answerHomeView(style)
            })
        }
    }

    Component {
        id: completeListDialog
        CompleteListDialog {
            onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerCompleteList(value) }
        }
    }
    Component {
        id: panelGuideDialog
        PanelGuideDialog {
            onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerPanelGuide(value) }
        }
    }
    Component {
        id: clearHistoryDialog
        ClearHistoryDialog {
            onFinished: (value) => { if (questions.dialogs) questions.dialogs.answerClearHistory(value) }
        }
    }
    Component {
        id: viewChoice
        HomeViewChoiceDialog {}
    }

    Component.onDestruction: {
        if (!dialogs) return
        if (completeList && completeList.opened) dialogs.answerCompleteList(undefined)
        if (panelGuide && panelGuide.opened) dialogs.answerPanelGuide(undefined)
        if (clearHistory && clearHistory.opened) dialogs.answerClearHistory(undefined)
    }
}
