import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../Keyboards"
import "../KyStyles"
import "../Util/StoredName.js" as StoredName
import "LoopKeys.js" as LoopKeys

// The info window of a ky-music: its header fields and title, its loops keyboard and the
// selected loop; a va-reze shows its name, id, version, score and description, read-only.
ListEditMenu {
    id: root
    objectName: "ky-music"

    property var music: null
    readonly property bool isGame: music !== null && music !== undefined && music.isKyGame === true
    readonly property bool devMode: typeof MainManager !== "undefined" && MainManager !== null && MainManager.devMode === true
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null

    model: music
    modelObjectName: qsTr("ky-music")
    editable: !isGame && music !== null && music !== undefined && !(music.associatedGameId > 0)
    menuWidth: isGame ? 700 : 800
    menuHeight: isGame ? 350 : 550
    menuMinimumWidth: isGame ? 700 : 800
    menuMinimumHeight: isGame ? 350 : 550
    body: isGame ? gameBody : musicBody

    // The va-reze's description in the interface's language: the last ra-razir game, then
    // playlist entry, whose style is this va-reze. The ra-razir data key their texts by the
    // interface's locale name ("en_US", "fr_FR").
    function gameDescription(gameId) {
        var found = qsTr("Not found")
        var map = worldManager ? worldManager.worldMap : null
        if (!map)
            return found
        var language = typeof tr !== "undefined" && tr && tr.locale ? tr.locale : "en_US"
        var groups = [map.games, map.playlist]
        for (var g = 0; g < groups.length; ++g) {
            var entries = groups[g] || []
            for (var i = 0; i < entries.length; ++i) {
                var entry = entries[i]
                if (!entry || entry.styleId !== gameId)
                    continue
                var description = entry.description
                if (description && typeof description === "object")
                    description = description[language]
                if (description !== undefined && description !== null)
                    found = String(description)
            }
        }
        return found
    }

    Component {
        id: gameBody
        GridLayout {
            objectName: "gameInfo"
            anchors.fill: parent
            anchors.margins: 20
            columns: 2
            columnSpacing: 20
            rowSpacing: 10
            KyLabel { text: qsTr("Name"); font.bold: true }
            KyLabel { objectName: "gameName"; textFormat: Text.PlainText; text: root.music ? root.music.title : "" }
            KyLabel { text: qsTr("ID"); font.bold: true }
            KyLabel { text: root.music ? root.music.kyGameId : "" }
            KyLabel { text: qsTr("Version"); font.bold: true }
            KyLabel { text: root.music ? root.music.kyGameVersion : "" }
            KyLabel { text: qsTr("Score"); font.bold: true }
            KyLabel {
                readonly property int stars: root.music ? root.music.kyGameNbStars : 0
                textFormat: Text.StyledText
                text: stars === 3 ? "***" : stars === 2 ? "**" : stars === 1 ? "*"
                      : "<i>" + qsTr("you haven't finished this va-reze yet") + "</i>"
            }
            KyLabel { text: qsTr("Description"); font.bold: true; Layout.alignment: Qt.AlignTop }
            KyLabel {
                objectName: "gameDescription"
                Layout.fillWidth: true
                Layout.fillHeight: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.gameDescription(root.music ? root.music.kyGameId : -1)
            }
        }
    }

    Component {
        id: musicBody
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 10

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 20
                rowSpacing: 6
                KyLabel { text: qsTr("Title"); font.bold: true }
                ColumnLayout {
                    spacing: 4
                    KyTextField {
                        id: titleField
                        objectName: "titleField"
                        Layout.preferredWidth: 300
                        maximumLength: typeof MUSIC_SONG_NAME_SIZE !== "undefined" ? MUSIC_SONG_NAME_SIZE : 32
                        enabled: root.editable
                        text: root.music ? root.music.title : ""
                        // A title the file cannot hold stays in the field with its reason, and the
                        // ky-music keeps its title.
                        onTextChanged: if (root.music && text !== root.music.title && StoredName.refusal(text) === "") root.music.setTitle(text)
                    }
                    NameRefusalLine {
                        Layout.preferredWidth: 300
                        refusal: titleField.enabled ? StoredName.refusal(titleField.text) : ""
                    }
                }
                KyLabel { text: qsTr("Version"); font.bold: true; visible: root.devMode }
                KyLabel { text: root.music ? root.music.version : ""; visible: root.devMode }
                KyLabel { text: qsTr("Original user"); font.bold: true }
                KyLabel { textFormat: Text.PlainText; text: root.music ? root.music.originalUser : "" }
                KyLabel { text: qsTr("Last modification user"); font.bold: true }
                KyLabel { textFormat: Text.PlainText; text: root.music ? root.music.lastModifUser : "" }
                KyLabel { text: qsTr("Format"); font.bold: true; visible: root.devMode }
                KyLabel { text: root.music ? root.music.formatVersion : ""; visible: root.devMode }
                KyLabel { text: qsTr("Size"); font.bold: true }
                KyLabel { text: root.music ? root.music.size : "" }
                KyLabel { text: qsTr("Arrangement"); font.bold: true }
                KyLabel { text: root.music && root.music.isKyArrg ? qsTr("Yes") : qsTr("No") }
                KyLabel { text: qsTr("Associated va-reze"); font.bold: true; visible: root.music && root.music.associatedGameId > 0 }
                KyLabel {
                    visible: root.music && root.music.associatedGameId > 0
                    textFormat: Text.PlainText
                    text: root.music ? root.music.associatedGameStr : ""
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 20
                KyLabel { text: qsTr("Loops"); font.bold: true }
                ComboBox {
                    id: keyboardChoice
                    objectName: "loopsKeyboardChoice"
                    Layout.preferredWidth: 160
                    model: [qsTr("ri-diror O"), qsTr("di-ridev I")]
                    currentIndex: typeof MainManager !== "undefined" && MainManager !== null
                                  && MainManager.keyboardTypeDefaultHandling === LoopKeys.KeyboardTypeS ? 1 : 0
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 20

                LoopsKeyboard {
                    id: loops
                    objectName: "loopsKeyboard"
                    Layout.fillHeight: true
                    Layout.preferredWidth: implicitWidth
                    music: root.music
                    keyboardType: keyboardChoice.currentIndex === 1 ? LoopKeys.KeyboardTypeS : LoopKeys.KeyboardTypeL
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    readonly property var loop: loops.selectedLoop
                    readonly property bool loopFilled: loop !== null && loop !== undefined && loop.isNull === false && loop.isEmpty === false
                    readonly property var preset: loopFilled && loop.preset ? loop.preset : null

                    KyLabel { text: qsTr("Selected loop:"); font.bold: true }
                    KyLabel { objectName: "emptyLoopLabel"; visible: !parent.loopFilled; text: qsTr("empty") }
                    KyLabel {
                        visible: parent.loopFilled
                        textFormat: Text.PlainText
                        text: qsTr("Instrument:") + " " + (parent.loopFilled ? parent.loop.nameForDevice : "")
                    }
                    KyLabel {
                        visible: parent.loopFilled
                        textFormat: Text.PlainText
                        text: qsTr("Preset:") + " " + (parent.preset && parent.preset.name !== undefined ? parent.preset.name : "")
                    }
                    Button {
                        objectName: "copyLoopPresetButton"
                        visible: parent.preset !== null
                        text: qsTr("Copy preset")
                        style: KyButtonStyle {}
                        onClicked: if (typeof SoundManager !== "undefined" && SoundManager) SoundManager.copyPreset(parent.preset)
                    }
                    Button {
                        objectName: "exportLoopButton"
                        visible: parent.loopFilled
                        text: qsTr("Export selected loop as MIDI file")
                        style: KyButtonStyle {}
                        onClicked: {
                            var at = LoopKeys.loopOfKey(loops.selectedKey, loops.keyboardType)
                            if (typeof MusicManager !== "undefined" && MusicManager)
                                MusicManager.exportMidiLoop(root.music, at.track, at.loop)
                        }
                    }
                    Button {
                        objectName: "exportAllLoopsButton"
                        visible: parent.loopFilled
                        text: qsTr("Export all loops as MIDI files")
                        style: KyButtonStyle {}
                        onClicked: if (typeof MusicManager !== "undefined" && MusicManager) MusicManager.exportAllMidiLoops(root.music)
                    }
                }
            }
        }
    }
}
