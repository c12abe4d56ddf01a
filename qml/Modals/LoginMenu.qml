import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"
import "../Util"

// The login dialog: user name, password and the auto-login box. The login manager reads the
// output data before every button it is told of.
SimpleModal {
    id: modal

    buttonTexts: [qsTr("Ok"), qsTr("Create new account"), qsTr("Lost password")]
    defaultButton: 0
    Component.onCompleted: if (cppObj) cppObj.setTitle(qsTr("Login to di-zorurev"))

    bodyComponent: Column {
        id: loginBody
        spacing: 10

        readonly property string lastUser: modal.bodyData.lastUser !== undefined ? modal.bodyData.lastUser : ""
        property alias loginField: loginField
        property alias passwordField: passwordField
        property alias autoConnect: autoConnect

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({
                                            "login": loginField.text,
                                            "psw": passwordField.text,
                                            "autoConnect": autoConnect.checked
                                        })
            }
        }

        Component.onCompleted: {
            if (lastUser === "")
                loginField.forceActiveFocus()
            else
                passwordField.forceActiveFocus()
        }

        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            spacing: 10
            verticalItemAlignment: Grid.AlignVCenter

            KyLabel {
                width: 120
                horizontalAlignment: Text.AlignRight
                text: qsTr("Login")
            }
            KyTextField {
                id: loginField
                objectName: "loginField"
                text: loginBody.lastUser
                style: KyTextFieldStyle { fieldWidth: 200 }
                selectAllOnFocus: true
            }
            KyLabel {
                width: 120
                horizontalAlignment: Text.AlignRight
                text: qsTr("Password")
            }
            KyTextField {
                id: passwordField
                objectName: "passwordField"
                echoMode: TextInput.Password
                style: KyTextFieldStyle { fieldWidth: 200 }
                selectAllOnFocus: true
            }
        }
        CheckBox {
            id: autoConnect
            objectName: "autoConnect"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Log me in at di-zorurev startup")
            style: KyCheckBoxStyle {}
        }
    }
}
