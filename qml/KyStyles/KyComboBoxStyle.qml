import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

ComboBoxStyle {
    id: kyStyle
    property real combaBoxWidth: 90
    property real comboBoxHeight: 30
    renderType: Text.QtRendering
    font.family: mainWindow.kyFontFamily
    font.pointSize: mainWindow.kyFontPointSize

    background: Rectangle {
        implicitWidth: kyStyle.combaBoxWidth
        implicitHeight: kyStyle.comboBoxHeight
        radius: 4
        color: control.pressed ? mainWindow.generalDarkColor : control.hovered ? mainWindow.generalHoverColor : mainWindow.generalBgColor
        border.width: 1
        border.color: control.enabled ? mainWindow.generalItemColor : mainWindow.generalInactiveColor
        FocusFrame { shown: control.activeFocus }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 4
            imgSrc: "/img/arrow-down.png"
            color: control.enabled ? (control.pressed || control.hovered ? mainWindow.generalTextNegativeColor : mainWindow.generalItemColor)
                                   : mainWindow.generalInactiveColor
        }
    }
    label: KyLabel {
        leftPadding: 4
        rightPadding: 10
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: control.currentText
        color: !control.enabled ? mainWindow.generalInactiveColor
                                : (control.pressed || control.hovered) ? mainWindow.generalTextNegativeColor : mainWindow.generalItemColor
    }
}
