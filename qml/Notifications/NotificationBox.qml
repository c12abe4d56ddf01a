import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Modals"
import "../Modals/WholeWords.js" as WholeWords

// One notification: its text, progress bars, details and buttons over a colour that
// tells its type. Texts are shown as plain text: they often carry names from outside.
Item {
    id: box

    property QtObject cppObj: null
    property ShellTheme theme: ShellTheme {}
    property bool hadCppObj: false

    // Notification::Type: 0 Info, 1 Warning, 2 Error.
    readonly property int notifType: cppObj ? cppObj.type : 0
    readonly property color bgColor: notifType === 2 ? "red" : notifType === 1 ? "#ff8000" : theme.generalItemColor
    readonly property color complementaryColor: notifType === 2 ? Qt.darker("red")
                                                                : notifType === 1 ? Qt.darker("#b27300")
                                                                                  : Qt.lighter(theme.generalItemColor, 2)
    // Notification::Category: KyZidur, Music, Community, Sound, KyRareziv, World.
    readonly property url categoryImg: {
        switch (cppObj ? cppObj.category : 1) {
        case 0:
            return theme.deviceImg
        case 2:
            return theme.communityImg
        case 3:
            return theme.soundImg
        case 4:
            return theme.shareImg
        case 5:
            return theme.worldImg
        default:
            return theme.musicImg
        }
    }

    height: layout.height + 20
    visible: false
    opacity: 0

    onCppObjChanged: {
        if (cppObj) {
            hadCppObj = true
        } else if (hadCppObj) {
            box.destroy()
        }
    }
    onVisibleChanged: {
        if (!visible && cppObj) {
            cppObj.viewClosed()
        }
    }
    // Closed before its view came into sight: it is done with now, as no fade will end.
    Connections {
        target: box.cppObj
        function onOpenedChanged() {
            if (!box.cppObj.opened && !box.visible)
                box.cppObj.viewClosed()
        }
    }

    states: State {
        name: "visible"
        when: box.cppObj !== null && box.cppObj.opened
        PropertyChanges {
            target: box
            visible: true
            opacity: 1
        }
    }
    transitions: [
        Transition {
            to: "visible"
            SequentialAnimation {
                PropertyAction {
                    property: "visible"
                }
                NumberAnimation {
                    property: "opacity"
                    duration: 200
                }
            }
        },
        Transition {
            from: "visible"
            SequentialAnimation {
                NumberAnimation {
                    property: "opacity"
                    duration: 200
                }
                PropertyAction {
                    property: "visible"
                }
            }
        }
    ]

    Rectangle {
        anchors.fill: parent
        radius: 4
        opacity: 0.95
        color: box.bgColor
    }

    Row {
        id: layout
        x: 10
        y: 10
        width: parent.width - 40
        spacing: 10

        ShellIcon {
            width: 50
            height: 50
            imgSrc: box.categoryImg
            color: "white"
        }

        Column {
            width: layout.width - 60
            spacing: 5

            ShellLabel {
                width: parent.width
                text: WholeWords.keep(box.cppObj ? box.cppObj.text : "")
                wrapMode: Text.WordWrap
                color: box.theme.generalTextNegativeColor
            }
            ProgressBar {
                width: parent.width
                minimumValue: 0
                maximumValue: box.cppObj ? box.cppObj.maxProgressValue : 0
                value: box.cppObj ? box.cppObj.progress : 0
                indeterminate: maximumValue === 0
                visible: box.cppObj ? box.cppObj.progressVisible : false
                style: ProgressBarStyle {
                    background: Rectangle {
                        radius: 3
                        implicitHeight: 6
                        color: "white"
                        border.width: 1
                        border.color: box.complementaryColor
                    }
                    progress: Rectangle {
                        radius: 3
                        color: box.complementaryColor
                    }
                }
            }
            ShellLabel {
                width: parent.width
                text: WholeWords.keep(box.cppObj ? box.cppObj.details : "")
                fontPointSize: 11
                wrapMode: Text.WordWrap
                color: box.theme.generalTextNegativeColor
                visible: text !== ""
            }
            ProgressBar {
                width: parent.width
                minimumValue: 0
                maximumValue: box.cppObj ? box.cppObj.secondaryMaxProgressValue : 0
                value: box.cppObj ? box.cppObj.secondaryProgress : 0
                indeterminate: maximumValue === 0
                visible: box.cppObj ? box.cppObj.secondaryProgressVisible : false
                style: ProgressBarStyle {
                    background: Rectangle {
                        radius: 3
                        implicitHeight: 6
                        color: "white"
                        border.width: 1
                        border.color: box.complementaryColor
                    }
                    progress: Rectangle {
                        radius: 3
                        color: box.complementaryColor
                    }
                }
            }
            ShellLabel {
                width: parent.width
                text: box.cppObj ? box.cppObj.secondaryProgressDetails : ""
                fontPointSize: 11
                wrapMode: Text.WordWrap
                color: box.theme.generalTextNegativeColor
                visible: box.cppObj !== null && box.cppObj.secondaryProgressVisible && text !== ""
            }
            Row {
                anchors.right: parent.right
                spacing: 5
                visible: box.cppObj !== null && box.cppObj.buttons.length > 0
                Repeater {
                    model: box.cppObj ? box.cppObj.buttons : []
                    ShellButton {
                        height: 20
                        text: modelData
                        textPointSize: 11
                        baseColor: box.bgColor
                        hoverColor: box.complementaryColor
                        textColor: box.theme.generalTextNegativeColor
                        onClicked: if (box.cppObj) box.cppObj.clickFromView(index)
                    }
                }
            }
        }
    }

    ShellIcon {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        width: 20
        height: 20
        imgSrc: box.theme.closeImg
        color: "white"
        visible: box.cppObj !== null && box.cppObj.hasCloseButton
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (box.cppObj) box.cppObj.closeFromView()
        }
    }
}
