import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The native message box of one MessageDialog ("cppBox"); its answer goes back to the
// waiting core side, then the box removes itself.
MessageDialog {
    id: dialog

    property QtObject cppBox: null

    modality: Qt.ApplicationModal

    Component.onCompleted: visible = true
    onVisibleChanged: if (!visible) dialog.destroy()

    onAccepted: if (cppBox) cppBox.accept(clickedButton)
    onRejected: if (cppBox) cppBox.reject(clickedButton)
    onDiscard: if (cppBox) cppBox.discard(clickedButton)
    onHelp: if (cppBox) cppBox.help(clickedButton)
    onYes: if (cppBox) cppBox.yes(clickedButton)
    onNo: if (cppBox) cppBox.no(clickedButton)
    onApply: if (cppBox) cppBox.apply(clickedButton)
    onReset: if (cppBox) cppBox.reset(clickedButton)
}
