import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/Modals"
import "qrc:/Notifications"

// The main window's part that the services need: its palette, the notification column
// and the modal layer, placed as the main window places them.
Window {
    id: mainWindow

    property color generalBgColor: "white"
    property color generalItemColor: "#333333"
    property color generalHoverColor: "#3D3635"
    property color generalInactiveColor: "#999999"
    property color generalDarkColor: "black"
    property color generalSeparatorColor: "#B1B1B1"
    property color generalTextColor: "black"
    property color generalTextNegativeColor: "white"
    property string kyFontFamily: "Lato"
    property real kyFontLetterSpacing: 0.3
    property real macPointSize: 13.0
    property real fontPointSizeFactor: 1.0
    property url deviceImg: "qrc:/img/device.svg"
    property url musicImg: "qrc:/img/music.svg"
    property url communityImg: "qrc:/img/ky-community.svg"
    property url soundImg: "qrc:/img/sound.svg"
    property url shareImg: "qrc:/img/share.svg"
    property url worldImg: "qrc:/img/lesson2.svg"
    property url closeImg: "qrc:/img/close.svg"

    property alias modalsHandler: modalsHandler
    property alias notificationsContainer: notificationsContainer

    width: 1000
    height: 700
    visible: true
    color: generalBgColor

    Rectangle {
        anchors.fill: parent
        color: "#eeeeee"
        Text {
            anchors.centerIn: parent
            text: "page"
        }
    }

    NotificationsContainer {
        id: notificationsContainer
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 5
        maxHeight: parent.height - 5
    }

    ModalsHandler {
        id: modalsHandler
        anchors.fill: parent
    }
}
