import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Util"

// The page of the selected instrument; its sections come with the instrument management.
Rectangle {
    id: root
    property var currentDevice: null
    readonly property bool noDevice: currentDevice === null || currentDevice === undefined
    readonly property bool deviceAvailable: !noDevice && currentDevice.connected === true && currentDevice.busy !== true

    color: "white"

    KyLabel {
        anchors.centerIn: parent
        visible: root.noDevice
        text: qsTr("No devices detected")
        fontPointSize: 18
        color: mainWindow.generalInactiveColor
    }

    KyScrollView {
        anchors.fill: parent
        visible: !root.noDevice
        paddings: 20
        noHorizontalScroll: true
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 10
            KyLabel {
                Layout.leftMargin: 30
                text: root.noDevice ? "" : (root.currentDevice.name !== undefined ? root.currentDevice.name : root.currentDevice.displayString)
                fontPointSize: 25
                font.bold: true
                color: mainWindow.deviceColor
            }
        }
    }
}
