import QtQuick 2.15
import QtQuick.Layouts 1.15
import CppClasses 1.0
import "../Util"

// The instrument's sound memory: totals, the painted map and the name of the block under the
// mouse.
ColumnLayout {
    id: root
    property alias device: mapping.device
    readonly property bool available: mapping.device !== null && mapping.device.plugged === true

    spacing: 10

    KyLabel {
        text: qsTr("Memory mapping")
        fontPointSize: 20
    }

    ColumnLayout {
        Layout.leftMargin: 20
        Layout.fillWidth: true
        spacing: 10

        KyLabel {
            objectName: "memoryNotAvailable"
            visible: !root.available
            text: qsTr("Not available. Please connect your di-radud.")
            font.italic: true
        }
        KyLabel {
            visible: root.available
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("This view shows your ze-vorods as they are in the di-radud's memory. Each colored block represents a ze-vorod. The white spaces represent free spaces in the memory.")
                  + "\n" + qsTr("The sizes are indicated in ") + "\"" + qsTr("blocks") + "\""
                  + qsTr(". One block is aproximately %1.").arg(mapping.device ? mapping.device.memoryBlockSizeStr : "")
        }
        GridLayout {
            visible: root.available
            columns: 2
            columnSpacing: 10
            KyLabel { text: qsTr("Total memory size:") }
            KyLabel { objectName: "totalSize"; text: qsTr("%n block(s)", "", mapping.totalSize) }
            KyLabel { text: qsTr("Total used space:") }
            KyLabel { text: qsTr("%n block(s)", "", mapping.totalUsedSpace) }
            KyLabel { text: qsTr("Total free space:") }
            KyLabel { text: qsTr("%n block(s)", "", mapping.totalFreeSpace) }
            KyLabel { text: qsTr("Largest free space:") }
            KyLabel { text: qsTr("%n block(s)", "", mapping.largestFreeSpace) }
        }
        MemoryMapping {
            id: mapping
            objectName: "memoryMapping"
            visible: root.available
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            MouseArea {
                id: hoverArea
                objectName: "memoryHoverArea"
                anchors.fill: parent
                anchors.margins: 1
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                propagateComposedEvents: true
            }
        }
        KyLabel {
            objectName: "memoryHoverText"
            visible: root.available
            Layout.fillWidth: true
            textFormat: Text.StyledText
            text: hoverArea.containsMouse ? mapping.tooltip(hoverArea.mouseX + 1, hoverArea.mouseY + 1)
                                          : qsTr("Hover a block to know which ze-vorod it represents")
        }
    }
}
