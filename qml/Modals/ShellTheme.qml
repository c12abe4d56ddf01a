import QtQuick 2.15

// The main window's palette, font and icons as the dialogs and notifications read them,
// with the same values when no main window is around (a view loaded on its own).
QtObject {
    readonly property bool hasWindow: typeof mainWindow !== "undefined" && mainWindow !== null

    readonly property color generalBgColor: hasWindow ? mainWindow.generalBgColor : "white"
    readonly property color generalItemColor: hasWindow ? mainWindow.generalItemColor : "#333333"
    readonly property color generalHoverColor: hasWindow ? mainWindow.generalHoverColor : "#3D3635"
    readonly property color generalInactiveColor: hasWindow ? mainWindow.generalInactiveColor : "#999999"
    readonly property color generalDarkColor: hasWindow ? mainWindow.generalDarkColor : "black"
    readonly property color generalSeparatorColor: hasWindow ? mainWindow.generalSeparatorColor : "#B1B1B1"
    readonly property color generalTextColor: hasWindow ? mainWindow.generalTextColor : "black"
    readonly property color generalTextNegativeColor: hasWindow ? mainWindow.generalTextNegativeColor : "white"

    readonly property string kyFontFamily: hasWindow ? mainWindow.kyFontFamily : "Lato"
    readonly property real kyFontLetterSpacing: hasWindow ? mainWindow.kyFontLetterSpacing : 0.3
    readonly property real macPointSize: hasWindow ? mainWindow.macPointSize : 13.0
    readonly property real fontPointSizeFactor: hasWindow ? mainWindow.fontPointSizeFactor : 1.0

    readonly property url deviceImg: hasWindow ? mainWindow.deviceImg : "/img/device.svg"
    readonly property url musicImg: hasWindow ? mainWindow.musicImg : "/img/music.svg"
    readonly property url communityImg: hasWindow ? mainWindow.communityImg : "/img/ky-community.svg"
    readonly property url soundImg: hasWindow ? mainWindow.soundImg : "/img/sound.svg"
    readonly property url shareImg: hasWindow ? mainWindow.shareImg : "/img/share.svg"
    readonly property url worldImg: hasWindow ? mainWindow.worldImg : "/img/lesson2.svg"
    readonly property url closeImg: hasWindow ? mainWindow.closeImg : "/img/close.svg"

    function pointSize(size) {
        return Math.max(1, size * fontPointSizeFactor)
    }
}
