import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

TextAreaStyle {
    id: kyStyle
    property bool scrollBarBackgroundVisible: true
    property real fontPointSize: mainWindow.macPointSize
    readonly property bool alwaysShown: typeof MainManager !== "undefined" && MainManager !== null && MainManager.showScrollBars === true

    renderType: Text.QtRendering
    font.family: mainWindow.kyFontFamily
    font.pointSize: fontPointSize * mainWindow.fontPointSizeFactor
    textColor: control.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor
    selectionColor: mainWindow.generalHoverColor
    selectedTextColor: mainWindow.generalTextNegativeColor
    backgroundColor: "transparent"
    transientScrollBars: !alwaysShown
    incrementControl: null
    decrementControl: null
    corner: null
    handle: Item {
        implicitWidth: 14
        implicitHeight: 14
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: Math.min(width, height) / 2
            color: styleData.hovered ? mainWindow.generalDarkColor : "gray"
            opacity: styleData.hovered ? 1 : 0.8
        }
    }
    scrollBarBackground: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        color: "#DDD"
        border.color: "#AAA"
        visible: kyStyle.alwaysShown && kyStyle.scrollBarBackgroundVisible
    }
}
