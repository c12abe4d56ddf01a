import QtQuick 2.15
import QtGraphicalEffects 1.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// A style's or playlist entry's va-rezes: illustration, list, details and load buttons.
Rectangle {
    id: root
    property var style: null
    property bool hasBackground: false
    property string imageFormat: "svg"
    signal close()
    readonly property real r: mainWindow.globalRatio
    readonly property int styleId: style && style.id !== undefined ? style.id : 0
    readonly property string styleName: style ? WorldLogic.localized(style.styleName, tr.locale) : ""
    readonly property var gameIds: style && style.kygames ? (WorldLogic.localized(style.kygames, tr.locale) || []) : []
    readonly property int nbGames: gameIds.length
    readonly property bool styleAvailable: style ? WorldLogic.availableIn(style.available, tr.locale) : false
    property bool unlocked: false
    property var gameList: []
    readonly property bool large: unlocked && styleAvailable

    // Read from the style itself: the derived properties may not follow it yet here.
    onStyleChanged: {
        var id = style && style.id !== undefined ? style.id : 0
        var ids = style && style.kygames ? (WorldLogic.localized(style.kygames, tr.locale) || []) : []
        unlocked = id !== 0 && (WorldManager.styleIsUnlocked(id) || WorldManager.playlistIsUnlocked(id))
        gameList = ids.length > 0 ? WorldManager.getGamesObjects(ids) : []
        gameListMenu.currentSelectedGameIndex = 0
    }

    width: (large ? 1150 : 700) * r
    height: (large ? 720 : 450) * r
    radius: 30 * r
    color: "white"
    visible: false
    opacity: 0
    enabled: opacity === 1

    states: State {
        name: "visible"
        PropertyChanges { target: root; visible: true; opacity: 1 }
    }
    transitions: [
        Transition {
            to: "visible"
            SequentialAnimation {
                PropertyAction { property: "visible" }
                NumberAnimation { property: "opacity"; duration: 300; easing.type: Easing.InQuad }
            }
        },
        Transition {
            from: "visible"
            SequentialAnimation {
                NumberAnimation { property: "opacity"; duration: 300; easing.type: Easing.InQuad }
                PropertyAction { property: "visible" }
            }
        }
    ]

    MouseArea { anchors.fill: parent; hoverEnabled: true }

    // Escape closes it, as it closes the program's dialogs: the keys come to it while it takes
    // input, from its fade-in on and again once a question over the window has gone.
    onEnabledChanged: if (enabled && visible) forceActiveFocus()
    Keys.onEscapePressed: root.close()

    // Available: title, illustration and list on the left, the selected va-reze on the right.
    Item {
        anchors.fill: parent
        visible: root.styleAvailable
        KyLabel {
            id: title
            y: 10 * root.r
            width: parent.width
            height: parent.height * 0.08
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.styleName
            textFormat: Text.PlainText
            font.family: WorldLogic.titleFamily(Qt.fontFamilies())
            fontPointSize: Math.max(17, 46 * root.r)
            color: "#E84E1F"
        }
        Item {
            id: leftHalf
            anchors.top: title.bottom
            anchors.bottom: parent.bottom
            width: parent.width / 2
            readonly property bool listShown: root.nbGames > 1
            Item {
                id: illustrationArea
                width: parent.width
                y: leftHalf.listShown ? 0 : parent.height * 0.15
                height: leftHalf.listShown ? parent.height / 2 : parent.height * 0.7
                readonly property var box: root.style ? WorldLogic.iconBox(root.style) : null
                readonly property real ratio: box && box.height > 0 && box.width > 0
                    ? (width / height >= box.width / box.height ? height / box.height : width / box.width) : 1
                Item {
                    anchors.centerIn: parent
                    width: parent.box ? parent.box.width * parent.ratio : 0
                    height: parent.box ? parent.box.height * parent.ratio : 0
                    visible: root.hasBackground
                    Rectangle {
                        x: illustrationArea.box ? illustrationArea.box.discX * illustrationArea.ratio : 0
                        y: illustrationArea.box ? illustrationArea.box.discY * illustrationArea.ratio : 0
                        width: 30.96 * illustrationArea.ratio
                        height: width
                        radius: width / 2
                        color: root.style && root.style.color ? root.style.color : "#302768"
                    }
                    Item {
                        x: illustrationArea.box ? illustrationArea.box.imageX * illustrationArea.ratio : 0
                        y: illustrationArea.box ? illustrationArea.box.imageY * illustrationArea.ratio : 0
                        width: (root.style && root.style.width ? root.style.width : 0) * illustrationArea.ratio
                        height: (root.style && root.style.height ? root.style.height : 0) * illustrationArea.ratio
                        StyleIllustration { anchors.fill: parent; styleModal: root }
                    }
                }
                StyleIllustration {
                    anchors.fill: parent
                    visible: !root.hasBackground
                    styleModal: root
                }
            }
            Column {
                anchors.top: illustrationArea.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 40 * root.r
                spacing: 5 * root.r
                visible: leftHalf.listShown
                KyLabel {
                    text: qsTr("Select a va-reze from the list") + " :"
                    fontPointSize: Math.max(11, 15 * root.r)
                    color: "#170F78"
                }
                GameListMenu {
                    id: gameListMenu
                    width: parent.width
                    height: parent.height - y
                    gameModel: root.gameList
                }
            }
        }
        GameDetails {
            anchors.top: title.bottom
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: parent.width / 2
            visible: root.gameList.length > 0
            game: root.gameList.length > 0 ? root.gameList[Math.min(gameListMenu.currentSelectedGameIndex, root.gameList.length - 1)] : null
        }
    }

    // Not available yet.
    Column {
        anchors.centerIn: parent
        width: parent.width - 60 * root.r
        spacing: 20 * root.r
        visible: !root.styleAvailable
        Item { width: 1; height: 1 }
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Coming soon")
            font.family: WorldLogic.titleFamily(Qt.fontFamilies())
            fontPointSize: Math.max(20, 48 * root.r)
            color: "#E84E1F"
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 157 * root.r
            height: 175 * root.r
            source: "/img/world/TrafficCone.svg"
            sourceSize: Qt.size(width, height)
        }
        KyLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Sorry, the va-reze %1 is not available yet. But don't worry, we are working on it!").arg(root.styleName)
            textFormat: Text.PlainText
            fontPointSize: Math.max(15, 24 * root.r)
            color: "#170F78"
        }
    }

    Image {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 25 * root.r
        width: 30 * root.r
        height: 30 * root.r
        source: "/img/world/CloseModalButton.svg"
        sourceSize: Qt.size(width, height)
        MouseArea {
            objectName: "closeStyleModal"
            anchors.fill: parent
            hoverEnabled: true
            onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
            onExited: MainManager.changeCursor()
            onClicked: root.close()
        }
    }
}
