import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic
import "../Modals/WholeWords.js" as WholeWords

// The selected va-reze: its description and load buttons, or what unlocks it.
Item {
    id: root
    property var game: null
    property int progressGeneration: 0
    readonly property real r: mainWindow.globalRatio
    readonly property var ids: WorldLogic.variants(game)
    readonly property int nbStarsEasy: progressGeneration >= 0 && ids.first !== 0 ? WorldManager.userDataManager.nbStars(ids.first) : 0
    readonly property int nbStarsHard: progressGeneration >= 0 && ids.second !== 0 ? WorldManager.userDataManager.nbStars(ids.second) : -1
    readonly property bool unlocked: progressGeneration >= 0 && game ? WorldManager.kygameIsUnlocked(game.id) : false
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.progressGeneration++ }
    }
    function withBreaks(text) { return text ? String(text).replace(/\n/g, "<br>") : "" }

    KyLabel {
        id: title
        y: 30 * root.r
        width: parent.width
        height: parent.height * 0.1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.game ? root.game.name : ""
        textFormat: Text.PlainText
        font.family: WorldLogic.titleFamily(Qt.fontFamilies())
        fontPointSize: Math.max(18, 36 * root.r)
        color: "#170F78"
        elide: Text.ElideRight
    }
    GameDescription {
        visible: root.unlocked
        anchors.top: title.bottom
        anchors.bottom: loadArea.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 50 * root.r
        anchors.rightMargin: 50 * root.r
        nbStarsEasy: root.nbStarsEasy
        nbStarsHard: root.nbStarsHard
        maxStars: root.game && root.game.maxStars ? root.game.maxStars : 0
        gameShortDescription: root.game && root.game.shortDescription ? root.game.shortDescription : ""
        gameDescription: root.withBreaks(root.game ? root.game.description : "")
        gameBetaText: root.withBreaks(root.game ? root.game.betaText : "")
        gameTempo: root.game && root.game.tempo !== undefined ? String(root.game.tempo) : ""
        gameKey: root.game && root.game.key ? root.game.key : ""
        gameSounds: root.game && root.game.sounds ? root.game.sounds : ""
        gameChords: root.game && root.game.chords ? root.game.chords : ""
        gameComposer: root.game && root.game.composer ? root.game.composer : ""
    }
    Item {
        id: loadArea
        visible: root.unlocked
        anchors.bottom: parent.bottom
        width: parent.width
        height: parent.height * 0.2
        KyLabel {
            id: loadTitle
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Load in my di-radud :")
            fontPointSize: Math.max(14, 21 * root.r)
            color: "#e00a28"
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: loadTitle.bottom
            anchors.topMargin: 10 * root.r
            spacing: 10 * root.r
            LoadGameButton {
                objectName: "loadFirstVariant"
                width: 150 * root.r
                colorButton: "#E9281C"
                gameId: root.ids.first
                text: root.ids.second !== 0 ? qsTr("Initiation") : qsTr("Let's go !")
            }
            LoadGameButton {
                objectName: "loadSecondVariant"
                width: 150 * root.r
                colorButton: "#E9281C"
                gameId: root.ids.second
                text: qsTr("Expert")
                visible: root.ids.second !== 0
            }
        }
    }
    KyRichLabel {
        objectName: "lockText"
        visible: !root.unlocked && root.game !== null
        anchors.top: title.bottom
        anchors.topMargin: 10 * root.r
        x: 50 * root.r
        width: parent.width - 100 * root.r
        widthDefinedByText: false
        // The sentence's product words stay whole on a line ("va-" and "rezes" were parted in
        // French); the va-rezes' own names may still break at their hyphens.
        text: WholeWords.keep(qsTr("This va-reze is currently locked. You have to finish the following va-rezes to unlock it : %1"))
              .arg(WorldLogic.lockList(root.game ? root.game.dependsOn : [], WorldManager.worldMap ? WorldManager.worldMap.games : []))
        fontPointSize: Math.max(13, 20 * root.r)
        color: "#170F78"
    }
}
