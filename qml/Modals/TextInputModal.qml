import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../Util/StoredName.js" as StoredName
import "WholeWords.js" as WholeWords

// A modal that asks for one line of text; outData holds it under "input". A body data
// "nameRule" makes the text a name: "latin1" for one stored as Latin-1, "name" for one the
// database alone keeps; a name that cannot be kept shows the reason, and the first (default)
// button waits (SimpleModal).
SimpleModal {
    id: modal

    buttonTexts: cppObj && cppObj.buttons.length > 0 ? cppObj.buttons : [qsTr("Ok"), qsTr("Cancel")]
    defaultButton: 0
    cancelButton: cppObj && cppObj.buttons.length > 0 ? cppObj.cancelButton : 1

    bodyComponent: Column {
        id: inputBody
        spacing: 10

        readonly property string refusal: modal.bodyData.nameRule === "latin1" || modal.bodyData.nameRule === "name"
                                          ? StoredName.refusal(field.text, modal.bodyData.nameRule === "latin1") : ""

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({
                                            "input": field.text
                                        })
            }
        }

        FittedLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: WholeWords.keep(WholeWords.withBreaks(modal.bodyData.text !== undefined ? modal.bodyData.text : ""))
            textFormat: Text.RichText
            fontPointSize: 15
            maxWidth: modal.bodyMaxWidth
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
        }
        KyTextField {
            id: field
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            focus: true
            text: modal.bodyData.defaultInput !== undefined ? modal.bodyData.defaultInput : ""
            echoMode: modal.bodyData.echoMode === "password" ? TextInput.Password : TextInput.Normal
            maximumLength: modal.bodyData.maximumLength !== undefined ? modal.bodyData.maximumLength : 32767
            onEditingFinished: inputBody.setOutData()
        }
        NameRefusalLine {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, modal.bodyMaxWidth)
            horizontalAlignment: Text.AlignHCenter
            refusal: inputBody.refusal
        }
    }
}
