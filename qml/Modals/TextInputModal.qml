import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "WholeWords.js" as WholeWords

// A modal that asks for one line of text; outData holds it under "input".
SimpleModal {
    id: modal

    buttonTexts: cppObj && cppObj.buttons.length > 0 ? cppObj.buttons : [qsTr("Ok"), qsTr("Cancel")]
    defaultButton: 0
    cancelButton: cppObj && cppObj.buttons.length > 0 ? cppObj.cancelButton : 1

    bodyComponent: Column {
        id: inputBody
        spacing: 10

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
    }
}
