import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

CheckBoxStyle {
    id: kyStyle
    spacing: 6
    label: KyLabel {
        text: control.text
        textFormat: Text.RichText
        color: control.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor
        Rectangle {
            objectName: "focusFrame"
            anchors.fill: parent
            anchors.margins: -1
            visible: control.activeFocus
            color: "#224f9fef"
            border.color: "#47b"
            opacity: 0.6
            radius: 2
        }
    }
    indicator: Rectangle {
        implicitWidth: labelMetrics.height
        implicitHeight: labelMetrics.height
        radius: 2
        border.color: control.activeFocus ? "#47b" : "#999"
        gradient: Gradient {
            GradientStop { position: 0; color: "#eee" }
            GradientStop { position: 1; color: "#fff" }
        }
        KyLabel { id: labelMetrics; visible: false; text: "Xg" }
        Image {
            // Not shared through the global image cache, which outlives every window and engine.
            cache: false
            anchors.centerIn: parent
            width: parent.width - 4
            height: parent.height - 4
            source: "/img/check.png"
            fillMode: Image.PreserveAspectFit
            opacity: control.checkedState === Qt.Checked ? (control.enabled ? 1 : 0.5) : 0
            Behavior on opacity { NumberAnimation { duration: 80 } }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: Math.round(parent.width / 4)
            opacity: control.checkedState === Qt.PartiallyChecked ? 1 : 0
            border.color: "#222"
            gradient: Gradient {
                GradientStop { position: 0; color: control.pressed ? "#555" : "#999" }
                GradientStop { position: 1; color: "#555" }
            }
            Behavior on opacity { NumberAnimation { duration: 80 } }
        }
    }
}
