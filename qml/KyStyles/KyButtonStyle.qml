import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

ButtonStyle {
    id: kyStyle
    property real buttonWidth: 0
    property real buttonHeight: 30
    property bool isDefaultButton: false
    property real sidePadding: 5
    property real textFontPointSize: mainWindow.macPointSize
    property color bgColor: mainWindow.generalBgColor
    property color bgHoverColor: mainWindow.generalHoverColor
    property color bgPressedColor: mainWindow.generalDarkColor
    property color bgDisableColor: mainWindow.generalBgColor

    readonly property bool active: control.enabled && (control.hovered || control.pressed || control.checked)

    background: Rectangle {
        implicitWidth: kyStyle.buttonWidth > 0 ? kyStyle.buttonWidth : labelRow.implicitWidth
        implicitHeight: kyStyle.buttonHeight
        radius: 4
        color: !control.enabled ? kyStyle.bgDisableColor
                                : (control.pressed || control.checked) ? kyStyle.bgPressedColor
                                                                       : control.hovered ? kyStyle.bgHoverColor : kyStyle.bgColor
        border.width: kyStyle.active ? 0 : (kyStyle.isDefaultButton ? 2 : 1)
        border.color: control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor

        FocusFrame { shown: control.activeFocus }

        // Measures the label so that the background's implicit width fits it.
        Row {
            id: labelRow
            visible: false
            leftPadding: kyStyle.sidePadding + 6
            rightPadding: kyStyle.sidePadding + 6
            spacing: 2
            Item { width: control.iconSource.toString() !== "" ? measure.height : 0; height: 1 }
            KyLabel { id: measure; text: control.text; textFormat: Text.PlainText; fontPointSize: kyStyle.textFontPointSize; font.bold: kyStyle.isDefaultButton }
        }
    }

    label: Item {
        implicitWidth: row.implicitWidth + 2 * kyStyle.sidePadding
        implicitHeight: row.implicitHeight
        readonly property color fg: !control.enabled ? mainWindow.generalInactiveColor
                                                     : kyStyle.active ? mainWindow.generalTextNegativeColor : mainWindow.generalItemColor
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 2
            Icon {
                visible: control.iconSource.toString() !== ""
                width: text.height
                height: text.height
                imgSrc: control.iconSource
                color: parent.parent.fg
            }
            // Button texts can carry outside names (layers, videos): never markup.
            KyLabel {
                id: text
                text: control.text
                textFormat: Text.PlainText
                color: parent.parent.fg
                fontPointSize: kyStyle.textFontPointSize
                font.bold: kyStyle.isDefaultButton
            }
        }
    }
}
