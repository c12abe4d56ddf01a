import QtQuick 2.15

// Every text of the interface: the house font, spacing and point size scaled to the screen.
Text {
    property real fontPointSize: mainWindow.macPointSize
    font.family: mainWindow.kyFontFamily
    font.letterSpacing: mainWindow.kyFontLetterSpacing
    font.pointSize: Math.max(1, fontPointSize * mainWindow.fontPointSizeFactor)
    color: mainWindow.generalTextColor
    renderType: Text.QtRendering
}
