import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// Three pages on a va-reze: its story and best scores, its description, its musical facts.
Item {
    id: root
    property int nbStarsEasy: 0
    property int nbStarsHard: -1
    property int maxStars: 3
    property string gameShortDescription
    property string gameDescription
    property string gameBetaText
    property string gameTempo
    property string gameKey
    property string gameSounds
    property string gameChords
    property string gameComposer
    readonly property real r: mainWindow.globalRatio
    readonly property real textSize: Math.max(13, 18 * r)
    // Only web addresses open, in the system's browser.
    readonly property var openLink: function (link) {
        if (WorldLogic.isWebAddress(link))
            Qt.openUrlExternally(link)
        else
            console.warn("Link ignored:", link)
    }

    component ScoreRow: Item {
        property string label
        property int stars: 0
        width: parent.width
        height: Math.max(scoreLabel.height, 25 * root.r)
        KyLabel {
            id: scoreLabel
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - starSlots.width - 10 * root.r
            elide: Text.ElideRight
            text: label
            font.bold: true
            fontPointSize: root.textSize
            color: "#170F78"
        }
        Row {
            id: starSlots
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5 * root.r
            Repeater {
                model: 3
                Image {
                    width: 26.115 * root.r
                    height: 25 * root.r
                    visible: root.maxStars >= index + 1
                    source: stars >= index + 1 ? "/img/world/Star.svg" : "/img/world/StarEmpty.svg"
                    sourceSize: Qt.size(27, 27)
                }
            }
        }
    }
    component FactRow: Item {
        property string label
        property string value
        width: parent.width
        height: Math.max(factLabel.height, factValue.height)
        KyLabel { id: factLabel; text: label; font.bold: true; fontPointSize: root.textSize; color: "#170F78" }
        KyLabel {
            id: factValue
            anchors.right: parent.right
            width: Math.min(implicitWidth, parent.width - factLabel.width - 20)
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.WordWrap
            text: value
            font.bold: true
            fontPointSize: root.textSize
            color: "#FF2C1A"
        }
    }

    ListView {
        id: pages
        anchors.fill: parent
        anchors.bottomMargin: 30 * root.r
        orientation: ListView.Horizontal
        interactive: false
        clip: true
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 500
        model: 3
        delegate: Item {
            width: pages.width
            height: pages.height
            Column {
                visible: index === 0
                width: parent.width
                spacing: 10 * root.r
                KyRichLabel {
                    width: parent.width
                    height: Math.max(100, implicitHeight)
                    widthDefinedByText: false
                    horizontalAlignment: Text.AlignJustify
                    text: root.gameShortDescription
                    fontPointSize: root.textSize
                    color: "#170F78"
                    onLinkActivatedCode: root.openLink
                }
                KyRichLabel {
                    width: parent.width
                    widthDefinedByText: false
                    text: root.gameBetaText
                    fontPointSize: root.textSize
                    color: "#170F78"
                    onLinkActivatedCode: root.openLink
                }
                ScoreRow {
                    label: root.nbStarsHard >= 0 ? qsTr("My best score Initiation") : qsTr("My best score")
                    stars: root.nbStarsEasy
                }
                ScoreRow {
                    visible: root.nbStarsHard >= 0
                    label: qsTr("My best score Expert")
                    stars: root.nbStarsHard
                }
            }
            KyRichLabel {
                visible: index === 1
                anchors.fill: parent
                widthDefinedByText: false
                horizontalAlignment: Text.AlignJustify
                text: root.gameDescription
                fontPointSize: root.textSize
                color: "#170F78"
                onLinkActivatedCode: root.openLink
            }
            Column {
                visible: index === 2
                width: parent.width
                spacing: 20 * root.r
                FactRow { label: qsTr("Tempo"); value: root.gameTempo }
                FactRow { label: qsTr("Key"); value: root.gameKey }
                FactRow { label: qsTr("ze-vorods"); value: root.gameSounds }
                FactRow { label: qsTr("Chords"); value: root.gameChords }
                FactRow { label: qsTr("Composer"); value: root.gameComposer }
            }
        }
    }
    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        height: 30 * root.r
        spacing: 20 * root.r
        Repeater {
            model: 3
            Item {
                width: 10 * root.r
                height: parent.height
                Rectangle {
                    anchors.centerIn: parent
                    width: 10 * root.r; height: width; radius: width / 2
                    color: pages.currentIndex === index ? "black" : "#999999"
                }
                MouseArea {
                    anchors.centerIn: parent
                    width: 20 * root.r; height: width
                    hoverEnabled: true
                    onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
                    onExited: MainManager.changeCursor()
                    onClicked: {
                        pages.highlightMoveDuration = 500 * Math.max(1, Math.abs(index - pages.currentIndex))
                        pages.currentIndex = index
                    }
                }
            }
        }
    }
}
