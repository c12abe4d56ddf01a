import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"
import "../Util"

// The password change: the current password and the new one twice. The buttons stay usable
// while the request runs, so Cancel always works.
SimpleModal {
    id: modal

    buttonTexts: [qsTr("Apply"), qsTr("Cancel")]
    defaultButton: 0
    cancelButton: 1
    Component.onCompleted: if (cppObj) cppObj.setTitle(qsTr("Change password"))

    bodyComponent: Grid {
        id: pswBody
        columns: 2
        spacing: 10
        verticalItemAlignment: Grid.AlignVCenter
        // The labels end against their fields (the fields are all as wide).
        horizontalItemAlignment: Grid.AlignRight

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({
                                            "currentPsw": currentField.text,
                                            "newPsw": newField.text,
                                            "newPswConf": confField.text
                                        })
            }
        }

        Component.onCompleted: currentField.forceActiveFocus()

        KyLabel {
            horizontalAlignment: Text.AlignRight
            text: qsTr("Current password")
        }
        KyTextField {
            id: currentField
            objectName: "currentPsw"
            echoMode: TextInput.Password
            style: KyTextFieldStyle { fieldWidth: 200 }
            selectAllOnFocus: true
        }
        KyLabel {
            horizontalAlignment: Text.AlignRight
            text: qsTr("New password")
        }
        KyTextField {
            id: newField
            objectName: "newPsw"
            echoMode: TextInput.Password
            style: KyTextFieldStyle { fieldWidth: 200 }
            selectAllOnFocus: true
        }
        KyLabel {
            horizontalAlignment: Text.AlignRight
            text: qsTr("Confirm new password")
        }
        KyTextField {
            id: confField
            objectName: "newPswConf"
            echoMode: TextInput.Password
            style: KyTextFieldStyle { fieldWidth: 200 }
            selectAllOnFocus: true
        }
    }
}
