import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

SwitchStyle {
    groove: Rectangle {
        implicitWidth: 50
        implicitHeight: 20
        radius: 4
        color: control.checked ? (control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor) : "white"
        border.width: control.checked ? 0 : 1
        border.color: mainWindow.generalInactiveColor
        KyLabel {
            visible: control.checked
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1
            text: qsTr("on")
            color: mainWindow.generalTextNegativeColor
            fontPointSize: 11
        }
        KyLabel {
            visible: !control.checked
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1
            text: qsTr("off")
            color: control.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor
            fontPointSize: 11
        }
    }
    handle: Rectangle {
        implicitWidth: 25
        implicitHeight: 20
        radius: 4
        color: "white"
        border.width: 1
        border.color: control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor
    }
}
