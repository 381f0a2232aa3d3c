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

    // Makes the dialog kept in the property `name` on its first question, then gives it
    // `values` and opens it.
    function openDialog(name: string, component: Component, values: var) {
        if (!questions[name]) questions[name] = component.createObject(questions)
        const dialog = questions[name]
        for (const key in values) dialog[key] = values[key]
        dialog.open()
    }

    // False while the window is still being made: a question asked meanwhile waits for the whole
    // window, which a dialog opens over.
    property bool ready: true
    readonly property bool asks: ready && Window.window !== null
    property var waiting: []
    function whenInWindow(ask) {
        if (questions.asks) ask()
        else questions.waiting = questions.waiting.concat([ask])
    }
    onAsksChanged: {
        if (!questions.asks) return
        const asked = questions.waiting
        questions.waiting = []
        for (const ask of asked) ask()
    }

    Connections {
        target: questions.dialogs
        function onCompleteListRequested(sourceName) {
            questions.whenInWindow(() => questions.openDialog("completeList", completeListDialog,
                                                              { sourceName: sourceName }))
        }
        function onPanelGuideRequested(sourceName) {
            questions.whenInWindow(() => questions.openDialog("panelGuide", panelGuideDialog,
                                                              { sourceName: sourceName }))
        }
        function onClearHistoryRequested() {
            questions.whenInWindow(() => questions.openDialog("clearHistory", clearHistoryDialog, {}))
        }
        function onHomeViewChoiceRequested() {
            questions.whenInWindow(() => questions.showHomeViewChoiceDialog(questions, function (style) {
                if (questions.dialogs) questions.dialogs.answerHomeView(style)
            }))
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
