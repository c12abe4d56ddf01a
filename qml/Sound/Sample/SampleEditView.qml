import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import CppClasses 1.0
import "../../Util"
import "../../KyStyles"
import "../../Keyboards"
import "SampleFormulas.js" as S
import "../../Util/KyText.js" as KyText
import "../../Util/StoredName.js" as StoredName

// Details of the selected sample and of its drum-map key.
Column {
    id: root
    property var soundModel: null
    property var sampleModel: null
    property var noteModel: null
    property int index: -1
    property bool editable: true

    readonly property bool hasMapping: soundModel !== null && soundModel !== undefined
                                       && (soundModel.instrType === MainManagerType.QmlInstrType_Percu
                                           || soundModel.instrType === MainManagerType.QmlInstrType_Sample)
    readonly property bool isMelodic: soundModel !== null && soundModel !== undefined
                                      && soundModel.instrType === MainManagerType.QmlInstrType_Harmonic
    readonly property bool showLoopEditionData: SoundManager.showAdvancedEditionData
    property bool resettingLoop: false
    readonly property var fullLayout: KeyboardLayouts.fullKeyboardLayout()
    // The width under which a part that cannot wrap (a grid of fields, the envelope's drawing)
    // would be cut; the texts wrap in whatever is given beyond it.
    readonly property real narrowestWidth: Math.max(notesGrid.implicitWidth,
                                                    loopGrid.visible ? loopGrid.implicitWidth : 0,
                                                    exportButton.visible ? exportButton.implicitWidth : 0,
                                                    keyDetails.visible ? keyGrid.implicitWidth : 0,
                                                    adsr.visible ? adsr.implicitWidth : 0)

    spacing: 10

    function noteName(note) {
        var keys = fullLayout ? fullLayout.keys : []
        for (var i = 0; i < keys.length; ++i) {
            if (keys[i].keyId === note)
                return keys[i].name
        }
        return ""
    }

    function resetLoop() {
        if (!sampleModel)
            return
        resettingLoop = true
        var b = S.loopBounds(sampleModel.nbSamples, sampleModel.loopStart, sampleModel.loopEnd)
        loopStartBox.minimumValue = b.startMin
        loopStartBox.maximumValue = b.startMax
        loopStartBox.value = b.startValue
        loopEndBox.minimumValue = b.endMin
        loopEndBox.maximumValue = b.endMax
        loopEndBox.value = b.endValue
        loopStartBox.enabled = editable && b.fits
        loopEndBox.enabled = editable && b.fits
        resettingLoop = false
    }
    onSampleModelChanged: resetLoop()
    Component.onCompleted: resetLoop()
    Connections {
        target: root.sampleModel
        ignoreUnknownSignals: true
        function onNbSamplesChanged() { root.resetLoop() }
        function onLoopStartChanged() { root.resetLoop() }
        function onLoopEndChanged() { root.resetLoop() }
    }

    KyLabel { text: qsTr("Sample details:"); font.bold: true }
    KyLabel {
        visible: root.isMelodic && root.editable
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("To change the range, click on a key.\nTo change the reference note (red key), double-click on a key.\nTo restrict the range to the reference note only, double-click on the reference note.")
    }
    GridLayout {
        id: notesGrid
        columns: 2
        columnSpacing: 20
        KyLabel { text: qsTr("Size") }
        KyLabel { text: root.sampleModel ? root.sampleModel.dataSize : "" }
        KyLabel { text: qsTr("Reference note"); visible: root.isMelodic }
        KyLabel { text: root.sampleModel ? root.noteName(root.sampleModel.unityNote) : ""; visible: root.isMelodic }
        KyLabel { text: qsTr("Start note"); visible: root.isMelodic }
        KyLabel { text: root.sampleModel ? root.noteName(root.sampleModel.startNote) : ""; visible: root.isMelodic }
        KyLabel { text: qsTr("End note"); visible: root.isMelodic }
        KyLabel { text: root.sampleModel ? root.noteName(root.sampleModel.endNote) : ""; visible: root.isMelodic }
    }
    KyLabel {
        visible: root.isMelodic && root.editable
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("WARNING: The end note can't be more than %1 semitones above the reference note.")
              .arg(MAX_REF_NOTE_END_NOTE_INTERVAL)
    }
    GridLayout {
        id: loopGrid
        visible: root.showLoopEditionData
        columns: 2
        columnSpacing: 20
        KyLabel { text: qsTr("Loop start") }
        SpinBox {
            id: loopStartBox
            objectName: "loopStartBox"
            style: KySpinBoxStyle {}
            onValueChanged: if (!root.resettingLoop && root.sampleModel) root.sampleModel.setLoopStart(value * 2)
        }
        KyLabel { text: qsTr("Loop end") }
        SpinBox {
            id: loopEndBox
            objectName: "loopEndBox"
            style: KySpinBoxStyle {}
            onValueChanged: if (!root.resettingLoop && root.sampleModel) root.sampleModel.setLoopEnd(value * 2)
        }
    }
    Button {
        id: exportButton
        objectName: "exportWavButton"
        visible: !root.soundModel || root.soundModel.userID !== 1
        text: qsTr("Export as WAV file")
        style: KyButtonStyle {}
        onClicked: {
            if (!root.sampleModel)
                return
            root.sampleModel.exportAsWav(root.noteModel ? root.noteModel.displayString
                                                        : KyText.fill(qsTr("Sample %1 (%2)"),
                                                                      [root.index + 1, root.sampleModel.displayString]))
        }
    }

    Column {
        id: keyDetails
        visible: root.hasMapping
        spacing: 10
        width: parent.width
        KyLabel { text: qsTr("Key details:"); font.bold: true }
        KyLabel {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("These data are common to all samples assigned to this key, in all layers.")
        }
        GridLayout {
            id: keyGrid
            columns: 2
            columnSpacing: 20
            enabled: root.editable
            KyLabel { text: qsTr("Name") }
            // The key's name and category are stored as Latin-1: a text that cannot be stored
            // stays in its field with the reason, and the key keeps its own.
            ColumnLayout {
                spacing: 4
                KyTextField {
                    id: keyNameField
                    objectName: "keyName"
                    maximumLength: root.noteModel ? Math.max(1, root.noteModel.name_maxSize) : 16
                    text: root.noteModel ? root.noteModel.name : ""
                    style: KyTextFieldStyle {}
                    onTextChanged: if (root.noteModel && root.noteModel.name !== text && StoredName.refusal(text) === "") root.noteModel.setName(text)
                }
                NameRefusalLine { Layout.maximumWidth: 300; refusal: root.editable ? StoredName.refusal(keyNameField.text) : "" }
            }
            KyLabel { text: qsTr("Category") }
            ColumnLayout {
                spacing: 4
                KyTextField {
                    id: keyCategoryField
                    maximumLength: root.noteModel ? Math.max(1, root.noteModel.categoryName_maxSize) : 12
                    text: root.noteModel ? root.noteModel.categoryName : ""
                    style: KyTextFieldStyle {}
                    onTextChanged: {
                        if (root.noteModel && root.noteModel.categoryName !== text && StoredName.refusal(text) === "")
                            root.noteModel.setCategoryName(text)
                    }
                }
                NameRefusalLine { Layout.maximumWidth: 300; refusal: root.editable ? StoredName.refusal(keyCategoryField.text) : "" }
            }
            KyLabel { text: qsTr("Note") }
            KyLabel { text: root.noteModel ? root.noteModel.note : "" }
            KyLabel { text: qsTr("Active note-off") }
            Switch {
                checked: root.noteModel ? root.noteModel.noteOff : false
                style: KySwitchStyle {}
                onClicked: if (root.noteModel) root.noteModel.setNoteOff(checked)
            }
            Row {
                spacing: 5
                KyLabel { text: qsTr("Exclusive note") }
                InfoIcon {
                    text: qsTr("Select a note that can't be played at the same time as this one.\nEach time this note is played, a note off will be sent to the exclusive note selected here.")
                }
            }
            Row {
                spacing: 10
                CheckBox {
                    id: exclusiveBox
                    checked: root.noteModel ? root.noteModel.isExclusive : false
                    onClicked: if (root.noteModel) root.noteModel.setIsExclusive(checked)
                }
                SpinBox {
                    visible: exclusiveBox.checked
                    minimumValue: root.noteModel ? root.noteModel.exclusiveNote_min : 0
                    maximumValue: root.noteModel ? root.noteModel.exclusiveNote_max : 127
                    value: root.noteModel ? root.noteModel.exclusiveNote : 0
                    style: KySpinBoxStyle {}
                    onValueChanged: if (root.noteModel) root.noteModel.setExclusiveNote(value)
                }
            }
        }
    }

    KyLabel { visible: root.showLoopEditionData; text: qsTr("ADSR:"); font.bold: true }
    AdsrView {
        id: adsr
        visible: root.showLoopEditionData
        sampleModel: root.sampleModel
        editable: root.editable
    }
}
