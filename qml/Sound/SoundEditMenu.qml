import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"
import "Instrument"
import "Sample"

// The info window of the ze-vorod page: the edition sound's details, its samples and its
// presets. "Ok" and "Apply" save through the sound manager.
ListEditMenu {
    id: root
    objectName: "soundEditMenu"

    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property var sound: model
    readonly property bool present: sound !== null && sound !== undefined && sound.hasData === true
    readonly property bool onDevice: present && sound.isOnDevice === true
    readonly property bool official: present && sound.userID === 1
    readonly property bool fromGame: present && sound.associatedGameId > 0
    readonly property bool soundEditable: present && ((!official && !fromGame) || onDevice)
    readonly property var octaveTexts: ["-2 [b-1 ; b♭4]", "-1 [b0 ; b♭5]", "0 [b1 ; b♭6]", "1 [b2 ; b♭7]", "2 [b3 ; b♭8]"]

    model: soundManager ? soundManager.editionSound : null
    modelObjectName: qsTr("ze-vorod")
    editable: soundEditable
    applyChanges: function () { return root.soundManager ? root.soundManager.saveEditionSound() : false }
    saving: soundManager ? soundManager.editionSaving === true : false
    hasUnsavedChanges: function () { return root.soundManager ? root.soundManager.editionHasChanges() : false }
    askAboutChanges: function () { return root.soundManager ? root.soundManager.askAboutEditionChanges() : 2 }

    Connections {
        target: root.soundManager
        ignoreUnknownSignals: true
        function onEditionSaveEnded(saved, problem) { root.saveEnded(saved, problem) }
    }

    body: ColumnLayout {
        spacing: 8

        KyLabel {
            objectName: "editNote"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 10
            wrapMode: Text.WordWrap
            visible: text !== ""
            text: {
                if (root.onDevice)
                    return qsTr("Note: From di-zorurev, you can't edit a ze-vorod that is on your di-radud. Edit the ze-vorod from your local library, and then update your ze-vorod on your di-radud. However, you can edit the presets.")
                if (root.official)
                    return qsTr("Note: You can't edit a velto ze-vorod. However, you can duplicate it as a custom ze-vorod. You can edit a custom ze-vorod, but it will not receive the latest updates.")
                if (root.fromGame)
                    return qsTr("Note: You can't edit a ze-vorod that you won with the va-reze. However, you can duplicate it as a custom ze-vorod, so that you can edit it.")
                return ""
            }
        }

        TabView {
            id: tabs
            objectName: "soundEditTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 10
            style: KyTabViewStyle {}

            Tab {
                title: qsTr("Infos")
                SoundInfosForm {
                    objectName: "soundInfos"
                    sound: root.sound
                    editable: root.soundEditable && !root.onDevice
                    octaveTexts: root.octaveTexts
                }
            }
            Tab {
                title: qsTr("Samples editor")
                SampleEditor {
                    id: sampleEditor
                    objectName: "sampleEditor"
                    soundModel: root.sound
                    editable: root.soundEditable && !root.onDevice
                    Connections {
                        target: root.soundManager
                        ignoreUnknownSignals: true
                        function onChangeCurrentSelectedLayer(index) { sampleEditor.selectedLayer = Math.max(0, index) }
                        function onChangeCurrentSelectedSample(index) { sampleEditor.sampleListItem.listItem.currentIndex = index }
                    }
                }
            }
            Tab {
                title: qsTr("Presets")
                PresetListView {
                    objectName: "presetList"
                    soundModel: root.sound
                    editable: root.soundEditable
                }
            }
        }
    }
}
