import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

TextFieldStyle {
    id: kyStyle
    property real fieldWidth: 150
    renderType: Text.QtRendering
    font.family: mainWindow.kyFontFamily
    font.letterSpacing: mainWindow.kyFontLetterSpacing
    font.pointSize: mainWindow.macPointSize * mainWindow.fontPointSizeFactor
    textColor: !control.enabled ? mainWindow.generalInactiveColor : control.activeFocus ? mainWindow.generalTextColor : mainWindow.generalItemColor
    selectionColor: mainWindow.generalHoverColor
    selectedTextColor: mainWindow.generalTextNegativeColor
    background: Rectangle {
        implicitWidth: kyStyle.fieldWidth
        implicitHeight: 22
        color: "white"
        border.width: 1
        border.color: !control.enabled ? mainWindow.generalInactiveColor : control.activeFocus ? mainWindow.generalDarkColor : mainWindow.generalItemColor
        FocusFrame { shown: control.activeFocus }
    }
}
