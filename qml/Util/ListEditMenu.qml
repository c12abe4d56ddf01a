import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "../KyStyles"
import "FocusKeys.js" as FocusKeys

// The frame of an info window: the row's details in the body and Apply, Cancel and Ok.
FocusScope {
    id: root

    property var model: null
    property string modelObjectName
    property Component body
    property bool editable: true
    property var applyChanges: function () { return true }
    // True while a save that applyChanges started is on its way: Ok then waits for saveEnded.
    property bool saving: false
    property bool closeWhenSaved: false
    // Why the last save failed, shown beside the buttons until the next save.
    property string saveProblem: ""
    // The name refusal lines shown in the body (NameRefusalLine): "Ok" and "Apply" wait while one
    // shows, so that a name typed is never dropped unsaid for the last one accepted.
    property int refusalsShown: 0
    readonly property bool refused: refusalsShown > 0
    // Asked when the program closes with this window open: whether the row holds changes not
    // saved, and what the user wants done with them (0 save them, 1 close without them, 2 keep
    // the window open).
    property var hasUnsavedChanges: function () { return false }
    property var askAboutChanges: function () { return 1 }
    // What to run once a save started by that question is stored.
    property var afterQuitSave: null
    property bool quitAsking: false
    property real menuHeight: Screen.height * 4 / 5 * 10 / 11
    property real menuWidth: Screen.width * 4 / 5 * 10 / 11
    property real menuMinimumHeight: 550
    property real menuMinimumWidth: 1000

    readonly property bool hasRow: model !== null && model !== undefined
    readonly property bool rowNull: hasRow && model.isNull === true
    readonly property bool rowEmpty: hasRow && model.isEmpty === true
    readonly property bool loading: hasRow && model.isLoading === true
    readonly property bool loaded: hasRow && !rowNull && !rowEmpty && !loading && model.hasData === true
    readonly property bool okShown: !hasRow || rowNull || rowEmpty || !editable || loaded
    readonly property alias bodyItem: bodyLoader.item

    signal close()

    function pressOk() {
        if (saving || refused)
            return
        saveProblem = ""
        if (editable && loaded && !applyChanges())
            return
        if (saving) {
            closeWhenSaved = true
            return
        }
        close()
    }
    // The end of the save: the window closes once the row is stored, and stays open with the
    // user's changes when it is not.
    function saveEnded(saved, problem) {
        const closing = closeWhenSaved && saved
        const quitting = saved ? afterQuitSave : null
        closeWhenSaved = false
        afterQuitSave = null
        saveProblem = saved ? "" : problem
        if (quitting)
            quitting()
        else if (closing)
            close()
    }

    // The program closes with this window open: `done` runs once the window may close with it,
    // at once without changes to lose. Changes are asked about first; the window stays open when
    // the user keeps editing, or when their save fails, with its reason (saveProblem, or the box
    // the save showed).
    function closeToQuit(done) {
        if (quitAsking)
            return
        if (saving) {
            // A save the user started: asked again once it has ended.
            afterQuitSave = function () { root.closeToQuit(done) }
            return
        }
        if (!editable || !loaded || !hasUnsavedChanges()) {
            done()
            return
        }
        quitAsking = true
        const answer = askAboutChanges()
        quitAsking = false
        if (answer === 1) {
            done()
            return
        }
        if (answer !== 0 || refused)
            return
        saveProblem = ""
        if (!applyChanges())
            return
        if (saving)
            afterQuitSave = done
        else
            done()
    }

    // Enter presses the button that has the focus ("Cancel" cancels), else "Ok".
    function pressEnter() {
        if (!FocusKeys.pressButton(Window.activeFocusItem) && okShown)
            pressOk()
    }
    Keys.onReturnPressed: pressEnter()
    Keys.onEnterPressed: pressEnter()
    Keys.onEscapePressed: if (cancelButton.visible) close()

    ColumnLayout {
        anchors.fill: parent
        anchors.bottomMargin: 20
        spacing: 10

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            KyLabel {
                anchors.centerIn: parent
                visible: !root.hasRow
                text: qsTr("Nothing selected")
            }
            KyLabel {
                anchors.centerIn: parent
                visible: root.rowNull
                text: qsTr("An error occured while reading this %1. It might be corrupted.").arg(root.modelObjectName)
            }
            KyLabel {
                anchors.centerIn: parent
                visible: root.rowEmpty && !root.rowNull
                text: qsTr("This slot is empty")
            }
            Column {
                anchors.centerIn: parent
                visible: root.loading && !root.rowNull && !root.rowEmpty
                spacing: 10
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 30
                    height: 30
                    running: parent.visible
                    style: KyBusyIndicatorStyle {}
                }
                KyLabel { text: qsTr("Loading..."); fontPointSize: 16 }
            }
            Loader {
                id: bodyLoader
                anchors.fill: parent
                active: root.loaded
                sourceComponent: root.body
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            KyLabel {
                objectName: "saveProblem"
                Layout.fillWidth: true
                visible: root.saveProblem !== ""
                wrapMode: Text.WordWrap
                color: "#e00a28"
                text: root.saveProblem
            }
            Item { Layout.fillWidth: true; visible: root.saveProblem === "" }
            Button {
                id: applyButton
                Layout.preferredWidth: 100
                visible: root.editable && root.loaded && root.model.isLocal === true
                enabled: !root.saving && !root.refused
                text: qsTr("Apply")
                style: KyButtonStyle { buttonWidth: 100 }
                onClicked: {
                    root.saveProblem = ""
                    root.applyChanges()
                }
            }
            Button {
                id: cancelButton
                Layout.preferredWidth: 100
                visible: root.editable && root.hasRow && !root.rowNull && !root.rowEmpty
                text: qsTr("Cancel")
                style: KyButtonStyle { buttonWidth: 100 }
                onClicked: root.close()
            }
            Button {
                id: okButton
                Layout.preferredWidth: 100
                visible: root.okShown
                enabled: !root.saving && !root.refused
                isDefault: true
                text: qsTr("Ok")
                style: KyButtonStyle { buttonWidth: 100; isDefaultButton: true }
                onClicked: root.pressOk()
            }
        }
    }
}
