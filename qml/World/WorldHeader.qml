import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// The band over the va-reze page: the user, the grade and stars, the tabs and the way back.
Item {
    id: root
    property int currentMenu: 0
    property int userNbStars: 0
    property int totalNbStars: 0
    signal back()
    readonly property real s: mainWindow.globalSmallRatio
    readonly property var gradeNames: [qsTr("Beginner"), qsTr("Challenger"), qsTr("Boss"), qsTr("Prodigy"),
        qsTr("Maestro"), qsTr("Star"), qsTr("Hero"), qsTr("Godfather"), qsTr("King"), qsTr("Legend")]
    readonly property string gradeText: gradeNames[WorldLogic.gradeIndex(userNbStars)]
    readonly property int toNext: WorldLogic.starsToNextGrade(userNbStars)
    readonly property string nextRankText: toNext < 0 ? "" : qsTr("Next rank : %1").arg(toNext)

    function hand() { MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2) }

    Rectangle { objectName: "headerBand"; width: parent.width; height: 58.4 * s; color: "white" }
    Rectangle { objectName: "headerStrip"; y: 56.4 * s; width: parent.width; height: 7.92 * s; color: "#E84E1F" }
    Image {
        objectName: "headerCentre"
        x: parent.width / 2 - 162.24 * s
        width: 328.8 * s
        height: 172.32 * s
        source: "/img/world/MapHeaderCenter.png"
        sourceSize: Qt.size(1370, 718)
        smooth: true
        mipmap: true
    }
    MouseArea { width: parent.width; height: 64.32 * s; hoverEnabled: true }
    MouseArea { x: parent.width / 2 - 147.84 * s; width: 295.68 * s; height: 116.88 * s; hoverEnabled: true }
    Image {
        objectName: "headerTabs"
        anchors.right: parent.right
        width: 264 * s
        height: 172.32 * s
        source: root.currentMenu === 0 ? "/img/world/MapHeaderMap.png" : "/img/world/MapHeaderPlaylist.png"
        sourceSize: Qt.size(1100, 718)
        smooth: true
    }
    MouseArea {
        objectName: "mapTab"
        anchors.right: parent.right
        y: 56.4 * s
        width: 234 * s
        height: 53 * s
        hoverEnabled: true
        onEntered: root.hand()
        onExited: MainManager.changeCursor()
        onClicked: root.currentMenu = 0
    }
    MouseArea {
        objectName: "playlistTab"
        anchors.right: parent.right
        y: 109.2 * s
        width: 203 * s
        height: 63 * s
        hoverEnabled: true
        onEntered: root.hand()
        onExited: MainManager.changeCursor()
        onClicked: root.currentMenu = 1
    }
    KyLabel {
        anchors.right: parent.right
        anchors.rightMargin: 157.697 * s - width
        y: 63.561 * s
        text: qsTr("ra-razir")
        fontPointSize: Math.max(16, 28 * s)
        font.bold: true
        color: root.currentMenu === 0 ? "white" : "#E84E1F"
    }
    KyLabel {
        anchors.right: parent.right
        anchors.rightMargin: 156.016 * s - width
        y: 117.478 * s
        text: qsTr("Playlist")
        fontPointSize: Math.max(16, 28 * s)
        font.bold: true
        color: root.currentMenu === 1 ? "white" : "#E84E1F"
    }

    Row {
        x: 35
        height: 58.4 * s
        spacing: 20
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            KyLabel {
                id: pseudoLabel
                objectName: "pseudo"
                visible: text !== ""
                text: ProfileManager.currentProfile && ProfileManager.currentProfile.pseudo ? ProfileManager.currentProfile.pseudo : ""
                textFormat: Text.PlainText
                fontPointSize: Math.max(14, 18 * root.s)
                font.bold: true
                color: "#170F78"
            }
            // Without a pseudo the separator would stand alone before the grade.
            KyLabel { visible: pseudoLabel.visible; text: "|"; fontPointSize: Math.max(14, 18 * root.s); color: "#170F78" }
            KyLabel {
                objectName: "grade"
                text: root.gradeText
                fontPointSize: Math.max(14, 18 * root.s)
                font.italic: true
                color: "#170F78"
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(15, 20 * root.s); height: width
                source: "/img/world/StarInCircle.svg"
                sourceSize: Qt.size(width, height)
            }
            KyLabel {
                objectName: "stars"
                text: "%1/%2".arg(root.userNbStars).arg(root.totalNbStars)
                fontPointSize: Math.max(14, 18 * root.s)
                font.bold: true
                color: "#170F78"
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            KyLabel {
                objectName: "nextRank"
                text: root.nextRankText
                fontPointSize: Math.max(14, 18 * root.s)
                color: "#170F78"
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(15, 20 * root.s); height: width
                source: "/img/world/StarInCircle.svg"
                sourceSize: Qt.size(width, height)
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 18
        spacing: 30
        // Drawn in the accent colour, so no shader effect is needed to tint it (the software
        // renderer draws none).
        Image {
            objectName: "worldIcon"
            width: 44.7525 * root.s
            height: 69.68 * root.s
            source: "/img/world/WorldIcon.svg"
            sourceSize: Qt.size(width, height)
        }
        KyLabel {
            objectName: "worldTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("va-reze")
            font.family: WorldLogic.titleFamily(Qt.fontFamilies())
            fontPointSize: Math.max(18, 38 * root.s)
            font.bold: true
            color: "#E84E1F"
        }
    }

    KyLabel {
        objectName: "backLabel"
        anchors.right: parent.right
        anchors.rightMargin: 35
        y: (58.4 * root.s - height) / 2
        text: qsTr("< Back to di-zorurev")
        fontPointSize: Math.max(14, 18 * root.s)
        font.bold: true
        color: "#170F78"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: root.hand()
            onExited: MainManager.changeCursor()
            onClicked: root.back()
        }
    }
}
