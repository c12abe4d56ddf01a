import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The native message box numbered boxId; its answer goes back by that number through
// `answers` (the message dialog announcer), which hands it on only while the asking side
// still waits. Then the box removes itself.
MessageDialog {
    id: dialog

    property QtObject answers: null
    property int boxId: 0

    modality: Qt.ApplicationModal

    Component.onCompleted: visible = true
    onVisibleChanged: if (!visible) dialog.destroy()

    onAccepted: if (answers) answers.accept(boxId, clickedButton)
    onRejected: if (answers) answers.reject(boxId, clickedButton)
    onDiscard: if (answers) answers.discard(boxId, clickedButton)
    onHelp: if (answers) answers.help(boxId, clickedButton)
    onYes: if (answers) answers.yes(boxId, clickedButton)
    onNo: if (answers) answers.no(boxId, clickedButton)
    onApply: if (answers) answers.apply(boxId, clickedButton)
    onReset: if (answers) answers.reset(boxId, clickedButton)
}
