import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Util"
import "../../KyStyles"
import "../../EditionComponents"

// One tab per preset of the sound under edit: its name, the advanced editor on demand,
// and the copy, paste, export and import buttons.
TabView {
    id: root

    property var soundModel: null
    property bool editable: true

    style: KyTabViewStyle {}
    anchors.margins: 1

    Repeater {
        model: root.soundModel ? root.soundModel.presets : []

        Tab {
            id: tab
            readonly property var presetModel: modelData
            readonly property int presetIndex: index
            title: presetModel ? presetModel.name : ""

            Item {
                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 20
                    color: "transparent"
                    border.color: mainWindow.generalSeparatorColor

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 1
                        spacing: 0

                        KyScrollView {
                            id: scroll
                            objectName: "presetScroll"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            paddings: 20
                            noHorizontalScroll: true

                            Column {
                                width: scroll.viewport.width - 40
                                spacing: 10

                                KyLabel { text: qsTr("Name") }
                                KyStringEditor {
                                    width: Math.min(parent.width, 400)
                                    enabled: root.editable
                                    kycontainer: tab.presetModel
                                    childName: "name"
                                }
                                Button {
                                    id: advancedButton
                                    objectName: "advancedButton"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    checkable: true
                                    text: checked ? qsTr("Hide advanced properties") : qsTr("Show advanced properties")
                                    style: KyButtonStyle {}
                                }
                                PresetEditor {
                                    width: parent.width
                                    visible: advancedButton.checked
                                    soundModel: root.soundModel
                                    presetModel: tab.presetModel
                                    editable: root.editable
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillHeight: true
                            width: 1
                            color: mainWindow.generalSeparatorLightColor
                        }
                        ColumnLayout {
                            Layout.fillHeight: true
                            Layout.margins: 20
                            Layout.preferredWidth: 200
                            Layout.maximumWidth: 240
                            spacing: 10

                            Button {
                                Layout.fillWidth: true
                                objectName: "copyPresetButton"
                                text: qsTr("Copy preset")
                                style: KyButtonStyle {}
                                onClicked: SoundManager.copyPreset(tab.presetModel)
                            }
                            Button {
                                Layout.fillWidth: true
                                objectName: "pastePresetButton"
                                text: qsTr("Paste preset")
                                enabled: SoundManager.hasCopiedPreset && root.editable
                                style: KyButtonStyle {}
                                onClicked: SoundManager.editSoundPastePreset(tab.presetIndex)
                            }
                            Button {
                                Layout.fillWidth: true
                                objectName: "exportPresetButton"
                                text: qsTr("Copy on hard drive...")
                                style: KyButtonStyle {}
                                onClicked: SoundManager.exportSoundPreset(tab.presetModel)
                            }
                            Button {
                                Layout.fillWidth: true
                                objectName: "importPresetButton"
                                text: qsTr("Import from file...")
                                enabled: root.editable
                                style: KyButtonStyle {}
                                onClicked: SoundManager.importSoundPreset(tab.presetIndex)
                            }
                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }
        }
    }
}
