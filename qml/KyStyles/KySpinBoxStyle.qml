import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

SpinBoxStyle {
    renderType: Text.QtRendering
    font.family: mainWindow.kyFontFamily
    font.letterSpacing: mainWindow.kyFontLetterSpacing
    font.pointSize: mainWindow.macPointSize * mainWindow.fontPointSizeFactor
}
