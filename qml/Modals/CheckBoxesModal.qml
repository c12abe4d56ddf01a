import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A modal with one check box per text of "model" (rich text written by the program, outside
// values escaped by the caller); outData "result" holds one boolean per box, in order.
SimpleModal {
    id: modal

    bodyComponent: Column {
        id: boxesBody
        readonly property var texts: modal.bodyData.model !== undefined ? modal.bodyData.model : []
        readonly property var checkedByDefault: modal.bodyData.checkedByDefaultList !== undefined
                                                ? modal.bodyData.checkedByDefaultList : []
        property var states: []
        spacing: 10
        width: 450

        function setOutData() {
            if (modal.cppObj)
                modal.cppObj.setOutData({ "result": states })
        }

        function toggle(index, value) {
            var s = states.slice()
            s[index] = value
            states = s
            setOutData()
        }

        function resetStates() {
            var s = []
            for (var i = 0; i < texts.length; ++i)
                s.push(checkedByDefault[i] === true)
            states = s
            setOutData()
        }

        onTextsChanged: Qt.callLater(resetStates)
        onCheckedByDefaultChanged: Qt.callLater(resetStates)
        Component.onCompleted: resetStates()

        ShellLabel {
            width: parent.width
            text: {
                var key = boxesBody.texts.length > 0 ? "description" : "emptyDescription"
                return modal.bodyData[key] !== undefined ? modal.bodyData[key] : ""
            }
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
        }

        Rectangle {
            width: parent.width
            height: Math.min(boxesColumn.implicitHeight + 20, 350)
            border.width: 1
            border.color: modal.theme.generalDarkColor
            visible: boxesBody.texts.length > 0

            ScrollView {
                anchors.fill: parent
                anchors.margins: 1
                Column {
                    id: boxesColumn
                    x: 10
                    y: 10
                    spacing: 6
                    Repeater {
                        model: boxesBody.texts
                        // The label is rich text of its own: a check box's text would take "&" for a
                        // shortcut mark and show markup as written.
                        Row {
                            spacing: 6
                            CheckBox {
                                id: box
                                objectName: "checkBox" + index
                                anchors.verticalCenter: parent.verticalCenter
                                checked: boxesBody.states[index] === true
                                onClicked: boxesBody.toggle(index, checked)
                            }
                            ShellLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                width: boxesBody.width - 60
                                text: modelData
                                textFormat: Text.RichText
                                wrapMode: Text.WordWrap
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: boxesBody.toggle(index, !box.checked)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
