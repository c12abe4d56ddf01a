import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"
import "WholeWords.js" as WholeWords

// An update offer or an up-to-date answer: an optional question above the change log of the
// releases. The clicked button is the whole answer, so outData stays empty.
SimpleModal {
    id: modal

    defaultButton: cppObj ? cppObj.defaultButton : 0

    bodyComponent: Column {
        spacing: 10

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({})
            }
        }

        FittedLabel {
            objectName: "updateText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: WholeWords.keep(modal.bodyData.text !== undefined ? modal.bodyData.text : "")
            fontPointSize: 15
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
        }
        TextArea {
            id: logs
            objectName: "updateLogs"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 500
            // The change log gives way on a short window, where it scrolls: the question above it
            // and the buttons below stay in sight.
            implicitHeight: Math.max(80, Math.min(260, modal.height - 500))
            readOnly: true
            // Tab goes on to the answers; a log read with the keyboard is not written into.
            tabChangesFocus: true
            menu: null
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.WordWrap
            text: modal.bodyData.logs !== undefined ? modal.bodyData.logs : ""
            // An answer without a change log (up-to-date, nothing newer) shows no empty box.
            visible: length > 0
            font.family: modal.theme.kyFontFamily
            font.pointSize: modal.theme.pointSize(modal.theme.macPointSize)
            style: TextAreaStyle {
                textColor: modal.theme.generalTextColor
                backgroundColor: "transparent"
                selectionColor: modal.theme.generalHoverColor
                selectedTextColor: modal.theme.generalTextNegativeColor
                renderType: Text.QtRendering
            }
            TextEditMenu {}
        }
    }
}
