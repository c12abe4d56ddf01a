import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

SwitchStyle {
    groove: Rectangle {
        objectName: "switchGroove"
        // The part beside the handle holds the word with room on both sides: the French "non"
        // is wider than "off", and at the given margins it touched the handle.
        readonly property real wordRoom: Math.max(25, Math.ceil(Math.max(onText.implicitWidth, offText.implicitWidth)) + 8)
        implicitWidth: 25 + wordRoom
        implicitHeight: 20
        radius: 4
        color: control.checked ? (control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor) : "white"
        border.width: control.checked ? 0 : 1
        border.color: mainWindow.generalInactiveColor
        FocusFrame { shown: control.activeFocus }
        KyLabel {
            id: onText
            objectName: "switchText"
            visible: control.checked
            x: (parent.width - 25 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1
            text: qsTr("on")
            color: mainWindow.generalTextNegativeColor
            fontPointSize: 11
        }
        KyLabel {
            id: offText
            objectName: "switchText"
            visible: !control.checked
            x: 25 + (parent.width - 25 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1
            text: qsTr("off")
            color: control.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor
            fontPointSize: 11
        }
    }
    // The handle slides when the user flips the switch (a click, a drag, Space while it has the
    // focus); a value that comes from the program (a view opening on its data, another item
    // chosen) puts it in place at once, as it is shown.
    panel: Item {
        implicitWidth: grooveLoader.width
        implicitHeight: grooveLoader.implicitHeight
        property var __handle: handleLoader
        property int min: 0
        property int max: grooveLoader.width - handleLoader.width

        Loader {
            id: grooveLoader
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: groove

            Loader {
                id: handleLoader
                z: 1
                x: control.checked ? max : min
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                Behavior on x {
                    enabled: handleLoader.status === Loader.Ready && (control.pressed || control.activeFocus)
                    NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                }
                sourceComponent: handle
            }
        }
    }
    handle: Rectangle {
        objectName: "switchHandle"
        implicitWidth: 25
        implicitHeight: 20
        radius: 4
        color: "white"
        border.width: 1
        border.color: control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor
    }
}
