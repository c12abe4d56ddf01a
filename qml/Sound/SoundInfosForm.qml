import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"
import "../Util/StoredName.js" as StoredName

// The "Infos" tab of the ze-vorod info window: one label and one field per row.
Item {
    id: root

    property var sound: null
    property bool editable: false
    property var octaveTexts: []
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property var categories: soundManager && sound ? soundManager.getCategoriesFromTypeForQML(sound.instrType) : []
    readonly property int nameSize: typeof SOUND_NAME_SIZE !== "undefined" ? SOUND_NAME_SIZE : 32
    readonly property int nameForDeviceSize: typeof SOUND_NAME_FOR_DEVICE_SIZE !== "undefined" ? SOUND_NAME_FOR_DEVICE_SIZE - 1 : 11
    // The raw editor: fields change the sound at once, "Ok" or "Apply" saves it.
    readonly property bool canEdit: editable && sound !== null

    KyScrollView {
        anchors.fill: parent
        anchors.margins: 20

        GridLayout {
            columns: 2
            columnSpacing: 20
            rowSpacing: 12

            KyLabel { text: qsTr("Name"); Layout.alignment: Qt.AlignRight }
            ColumnLayout {
                spacing: 4
                KyTextField {
                    id: nameField
                    objectName: "infoName"
                    Layout.preferredWidth: 300
                    enabled: root.canEdit
                    maximumLength: root.nameSize
                    text: root.sound ? root.sound.name : ""
                    // A name the file cannot hold stays in the field with its reason, and the
                    // ze-vorod keeps its name.
                    onEditingFinished: if (root.sound && root.sound.name !== text && StoredName.refusal(text) === "") root.sound.setName(text)
                }
                NameRefusalLine {
                    id: nameRefusal
                    Layout.preferredWidth: 300
                    refusal: nameField.enabled ? StoredName.refusal(nameField.text) : ""
                }
            }

            KyLabel { text: qsTr("Name for di-radud"); Layout.alignment: Qt.AlignRight }
            ColumnLayout {
                spacing: 4
                NameForDeviceField {
                    id: nameForDeviceField
                    objectName: "infoNameForDevice"
                    Layout.preferredWidth: 160
                    enabled: root.canEdit
                    size: root.nameForDeviceSize
                    text: root.sound ? root.sound.nameForDevice : ""
                    onEditingFinished: if (root.sound && root.sound.nameForDevice !== text && StoredName.instrumentNameRefusal(text) === "") root.sound.setNameForDevice(text)
                }
                NameRefusalLine {
                    id: nameForDeviceRefusal
                    Layout.preferredWidth: 300
                    refusal: nameForDeviceField.enabled ? StoredName.instrumentNameRefusal(nameForDeviceField.text) : ""
                }
            }

            KyLabel { text: qsTr("ID"); Layout.alignment: Qt.AlignRight }
            KyLabel { text: root.sound ? root.sound.id : "" }

            KyLabel { text: qsTr("User ID"); Layout.alignment: Qt.AlignRight }
            KyLabel { text: root.sound ? root.sound.userID : "" }

            KyLabel { text: qsTr("Version"); Layout.alignment: Qt.AlignRight }
            Item {
                implicitWidth: root.editable ? versionBox.implicitWidth : versionLabel.implicitWidth
                implicitHeight: root.editable ? versionBox.implicitHeight : versionLabel.implicitHeight
                SpinBox {
                    id: versionBox
                    visible: root.editable
                    enabled: root.canEdit
                    minimumValue: 0
                    maximumValue: 65535
                    value: root.sound ? root.sound.instrVersion : 0
                    onEditingFinished: if (root.sound && root.sound.instrVersion !== value) root.sound.setInstrVersion(value)
                }
                KyLabel {
                    id: versionLabel
                    visible: !versionBox.visible
                    text: root.sound ? root.sound.instrVersion : ""
                }
            }

            KyLabel { text: qsTr("Size"); Layout.alignment: Qt.AlignRight }
            KyLabel { text: root.sound ? root.sound.size : "" }

            KyLabel {
                text: qsTr("Associated va-reze")
                Layout.alignment: Qt.AlignRight
                visible: root.sound !== null && root.sound.associatedGameId > 0
            }
            KyLabel {
                text: root.sound ? root.sound.associatedGameStr : ""
                visible: root.sound !== null && root.sound.associatedGameId > 0
            }

            KyLabel {
                text: qsTr("Default octave")
                Layout.alignment: Qt.AlignRight
                visible: root.sound !== null && root.sound.instrType === 0
            }
            KyLabel {
                objectName: "infoOctave"
                visible: root.sound !== null && root.sound.instrType === 0
                text: root.sound && root.sound.octave >= 0 && root.sound.octave < root.octaveTexts.length
                      ? root.octaveTexts[root.sound.octave] : ""
            }

            KyLabel {
                text: qsTr("Active note-off")
                Layout.alignment: Qt.AlignRight
                visible: root.sound !== null && root.sound.instrType === 0
            }
            Switch {
                visible: root.sound !== null && root.sound.instrType === 0
                enabled: root.canEdit
                checked: root.sound ? root.sound.activeNoteOff : false
                onCheckedChanged: if (root.sound && root.sound.activeNoteOff !== checked) root.sound.setActiveNoteOff(checked)
            }

            KyLabel {
                text: qsTr("Category")
                Layout.alignment: Qt.AlignRight
                visible: root.categories.length > 1
            }
            ComboBox {
                objectName: "infoCategory"
                Layout.preferredWidth: 200
                visible: root.categories.length > 1
                enabled: root.canEdit
                model: root.soundManager && typeof root.soundManager.getCategoryNamesFromTypeForQML === "function"
                       ? root.soundManager.getCategoryNamesFromTypeForQML(root.sound.instrType) : root.categories
                currentIndex: root.sound ? root.categories.indexOf(root.sound.category) : -1
                onActivated: if (root.sound) root.sound.setCategory(root.categories[index])
            }

            KyLabel { text: qsTr("Type"); Layout.alignment: Qt.AlignRight }
            KyLabel { text: root.sound ? root.sound.instrTypeStr : "" }

            KyLabel {
                text: qsTr("Default slot on ri-diror O")
                Layout.alignment: Qt.AlignRight
                visible: root.sound !== null && root.sound.userID === 1 && root.sound.defaultSlotL !== 0
            }
            KyLabel {
                text: root.sound ? root.sound.defaultSlotL : ""
                visible: root.sound !== null && root.sound.userID === 1 && root.sound.defaultSlotL !== 0
            }
            KyLabel {
                text: qsTr("Default slot on di-ridev I")
                Layout.alignment: Qt.AlignRight
                visible: root.sound !== null && root.sound.userID === 1 && root.sound.defaultSlotS !== 0
            }
            KyLabel {
                text: root.sound ? root.sound.defaultSlotS : ""
                visible: root.sound !== null && root.sound.userID === 1 && root.sound.defaultSlotS !== 0
            }
        }
    }
}
