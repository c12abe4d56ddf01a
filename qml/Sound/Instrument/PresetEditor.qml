import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 2.15 as C2
import CppClasses 1.0
import "../../Util"
import "../../Keyboards"
import "../../EditionComponents"
import "PresetFormulas.js" as F

// The full parameter editor of one preset: every section of the preset object and its
// effect objects, the chords keyboard of harmonic sounds and the marks keyboards of the
// others.
GridLayout {
    id: root

    property var soundModel: null
    property var presetModel: null
    property bool editable: true

    readonly property bool lightsMappingVisible: soundModel !== null && soundModel !== undefined
                                                 && soundModel.instrType !== MainManagerType.QmlInstrType_Harmonic
    readonly property bool chordsVisible: soundModel !== null && soundModel !== undefined
                                          && soundModel.instrType === MainManagerType.QmlInstrType_Harmonic
    readonly property int tabulationSize: 20
    readonly property int currentKeyboardType: marksTypeBox.currentIndex >= 0
                                               ? keyboardTypeComboBoxModel[marksTypeBox.currentIndex].value : -1
    readonly property int currentChordsKeyboardType: chordsTypeBox.currentIndex >= 0
                                                     ? keyboardTypeComboBoxModel[chordsTypeBox.currentIndex].value : -1

    readonly property var keyboardTypeComboBoxModel: [
        { key: "ri-diror O", value: MainManagerType.KeyboardType_KyZidurL },
        { key: "di-ridev I", value: MainManagerType.KeyboardType_KyZidurS }
    ]
    readonly property var beatModel: [qsTr("Off"), qsTr("2 beats"), qsTr("1 beat"), qsTr("½ beat"), qsTr("¼ beat"),
        qsTr("1⁄8 beat"), qsTr("1⁄16 beat"), qsTr("1⁄32 beat")]
    readonly property var directionModel: [{ key: qsTr("Normal"), value: -1 }, { key: qsTr("Inverted"), value: 1 }]
    readonly property var assignablesModel: [
        { key: qsTr("Not set"), value: 0 },
        { key: qsTr("Volume"), value: 0x0A80 },
        { key: qsTr("Pitch"), value: 0x0681 },
        { key: qsTr("Expression"), value: 0x068A },
        { key: qsTr("Panning"), value: 0x068B },
        { key: qsTr("Octave"), value: 0x0683 },
        { key: qsTr("Arpeggiator"), value: 0x0686 },
        { key: qsTr("Beat repeat"), value: 0x0A86 },
        { key: qsTr("Delay feedback"), value: 0x05A5 },
        { key: qsTr("Filter Frequency"), value: 0x0561 },
        { key: qsTr("Equalizer low gain"), value: 0x0581 },
        { key: qsTr("Equalizer mid-low gain"), value: 0x0582 },
        { key: qsTr("Equalizer mid-high gain"), value: 0x0583 },
        { key: qsTr("Equalizer high gain"), value: 0x0584 },
        { key: qsTr("Distortion filter frequency"), value: 0x0573 },
        { key: qsTr("Vibrato rate"), value: 0x0484 },
        { key: qsTr("Tremolo rate"), value: 0x048A },
        { key: qsTr("Auto-pan rate"), value: 0x048B },
        { key: qsTr("Auto-filter rate"), value: 0x048D }
    ]
    readonly property var convTableSToL: F.convTableSToL
    readonly property var convTableRightLeft: F.convTableRightLeft
    readonly property var bpmTable: F.bpmTable

    columns: 2
    columnSpacing: 10

    component SectionTitle: KyLabel {
        Layout.columnSpan: 2
        Layout.topMargin: 10
        fontPointSize: 20
    }
    component SubTitle: KyLabel {
        Layout.leftMargin: root.tabulationSize
        fontPointSize: 15
    }
    component RowLabel: KyLabel {
        property int indent: 1
        Layout.leftMargin: indent * root.tabulationSize
    }
    component Slider: KyNumericSliderEditor {
        Layout.fillWidth: true
        enabled: root.editable
        kycontainer: root.presetModel
    }
    component Combo: KyNumericComboBoxEditor {
        Layout.fillWidth: true
        enabled: root.editable
        kycontainer: root.presetModel
    }
    // A combo box that shows and writes entries by their value.
    component ValueCombo: KyNumericComboBoxEditor {
        Layout.fillWidth: true
        enabled: root.editable
        kycontainer: root.presetModel
        textRole: "key"
        // The file's script imports are out of reach inside an inline component.
        function indexOf(value) {
            for (var i = 0; i < model.length; ++i) {
                if (model[i].value === value)
                    return i
            }
            return 0
        }
        currentIndex: kycontainer ? indexOf(kycontainer[childName]) : -1
        function writeValue(index) {
            if (kycontainer)
                kycontainer[childName] = model[index].value
        }
    }
    component KeyboardTypeCombo: C2.ComboBox {
        id: typeCombo
        model: root.keyboardTypeComboBoxModel
        textRole: "key"
        function followDefault() {
            for (var i = 0; i < model.length; ++i) {
                if (model[i].value === MainManager.keyboardTypeDefaultHandling)
                    currentIndex = i
            }
        }
        Component.onCompleted: followDefault()
        Connections {
            target: MainManager
            function onKeyboardTypeDefaultHandlingChanged() { typeCombo.followDefault() }
        }
    }

    // General
    SectionTitle { text: qsTr("General") }
    RowLabel { text: qsTr("Volume") }
    Slider { childName: "volume"; percentage: true }
    RowLabel { text: qsTr("Panning") }
    Slider { childName: "panning"; text: F.panningText(Math.round(value)) }
    RowLabel { text: qsTr("Reverb level") }
    Slider { childName: "sendToReverb"; percentage: true }
    RowLabel { text: qsTr("Octave") }
    Slider { childName: "octave"; text: F.octaveText(Math.round(value)) }
    RowLabel { text: qsTr("Key sensitivity") }
    Combo { id: keyCurveBox; childName: "keyCurve"; model: [qsTr("Flat"), qsTr("Standard"), qsTr("Piano forte")] }
    RowLabel { text: qsTr("Flat value"); indent: 2; visible: keyCurveBox.currentIndex === 0 }
    Slider { childName: "flatValue"; visible: keyCurveBox.currentIndex === 0 }
    RowLabel { text: qsTr("Expression") }
    Slider { childName: "expression"; percentage: true }
    RowLabel { text: qsTr("Portamento") }
    Slider { childName: "portamentoTime"; text: F.portamentoText(Math.round(value)) }
    RowLabel { text: qsTr("Pitch") }
    Slider { childName: "pitchBendSensitivity"; text: F.pitchText(Math.round(value)) }

    // Chords
    SectionTitle { text: qsTr("Chords"); visible: root.chordsVisible }
    KyBooleanCheckBoxEditor {
        Layout.leftMargin: root.tabulationSize
        visible: root.chordsVisible
        enabled: root.editable
        text: qsTr("Activated")
        kycontainer: root.presetModel
        childName: "multinoteAct"
    }
    KeyboardTypeCombo {
        id: chordsTypeBox
        visible: root.chordsVisible
    }
    Item {
        id: chordsArea
        Layout.columnSpan: 2
        Layout.fillWidth: true
        visible: root.chordsVisible
        Layout.preferredHeight: visible ? (chordsTypeBox.currentIndex === 0 ? 400 : 250) : 0
        Keyboard {
            id: chordsKeyboard
            objectName: "chordsKeyboardItem"
            anchors.fill: parent
            anchors.margins: 10
            keysDraggable: false
            onKeyClicked: {
                if (button === Qt.LeftButton && root.editable && root.presetModel && id !== 0)
                    root.presetModel.toggleMultinote(id)
            }
        }
    }

    // Custom marks
    SectionTitle { text: qsTr("Custom marks"); visible: root.lightsMappingVisible }
    KyBooleanCheckBoxEditor {
        Layout.leftMargin: root.tabulationSize
        visible: root.lightsMappingVisible
        enabled: root.editable
        text: qsTr("Activated")
        kycontainer: root.presetModel
        childName: "displayLed"
    }
    KeyboardTypeCombo {
        id: marksTypeBox
        visible: root.lightsMappingVisible
    }
    Item {
        id: marksArea
        Layout.columnSpan: 2
        Layout.fillWidth: true
        visible: root.lightsMappingVisible
        Layout.preferredHeight: visible ? (marksTypeBox.currentIndex === 0 ? 400 : 250) : 0
        Row {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 30
            layoutDirection: MainManager.keyboardViewStyle === 0 ? Qt.LeftToRight : Qt.RightToLeft
            Keyboard {
                id: marksRight
                objectName: "marksRightItem"
                height: parent.height
                width: implicitWidth
                keysDraggable: false
                verticalOffset: -1
                onKeyClicked: root.markClicked(id, button)
            }
            Keyboard {
                id: marksLeft
                objectName: "marksLeftItem"
                height: parent.height
                width: implicitWidth
                keysDraggable: false
                verticalOffset: 1
                onKeyClicked: root.markClicked(id, button)
            }
        }
    }

    // Arpeggiator
    SectionTitle { text: qsTr("Arpeggiator") }
    RowLabel { text: qsTr("Rate") }
    Combo { childName: "arpeggiatorBeat"; model: root.beatModel }
    RowLabel { text: qsTr("Type") }
    Combo {
        childName: "arpeggiatorType"
        model: [qsTr("Beat repeat"), qsTr("Up"), qsTr("Down"), qsTr("Up & Down"), qsTr("Down & Up"),
            qsTr("2 Up & 1 Down"), qsTr("1 Up & 2 Down"), qsTr("1 Down & 2 Up"), qsTr("2 Down & 1 Up")]
    }

    // ADSR
    SectionTitle { text: qsTr("ADSR") }
    RowLabel { text: qsTr("Attack time") }
    Slider {
        childName: "adsrAttack"
        text: root.presetModel ? F.attackText(Math.round(value), root.presetModel.adsrAttack_min) : ""
    }
    RowLabel { text: qsTr("Release time") }
    Slider {
        childName: "adsrRelease"
        text: root.presetModel ? F.releaseText(Math.round(value), root.presetModel.adsrRelease_min) : ""
    }

    // Filter
    SectionTitle { text: qsTr("Filter") }
    RowLabel { text: qsTr("Frequency") }
    Slider { childName: "wahFrequency"; text: F.frequencyText(Math.round(value), Math.max(1, maxValue)) }
    RowLabel { text: qsTr("Type") }
    Combo { childName: "wahType"; model: [qsTr("Low pass"), qsTr("Band pass")] }
    RowLabel { text: qsTr("Resonance") }
    Slider {
        childName: "wahResonance"
        text: Math.round(Math.round(value) * 220 / Math.max(1, maxValue) + 20) + "%"
    }

    // Controllers
    SectionTitle { text: qsTr("Controllers") }
    RowLabel { text: qsTr("Aftertouch") }
    ValueCombo { childName: "activeAftertouch"; model: root.assignablesModel }
    RowLabel { text: qsTr("Left slider") }
    ValueCombo { childName: "activeSliderL"; model: root.assignablesModel }
    RowLabel { text: qsTr("Left slider direction") }
    ValueCombo { childName: "directionSliderL"; model: root.directionModel }
    RowLabel { text: qsTr("Right slider") }
    ValueCombo { childName: "activeSliderR"; model: root.assignablesModel }
    RowLabel { text: qsTr("Right slider direction") }
    ValueCombo { childName: "directionSliderR"; model: root.directionModel }
    RowLabel { text: qsTr("Gyroscope pitch") }
    ValueCombo { childName: "activeGyroP"; model: root.assignablesModel }
    RowLabel { text: qsTr("Gyroscope roll") }
    ValueCombo { childName: "activeGyroR"; model: root.assignablesModel }

    // Midi Out
    SectionTitle { text: qsTr("Midi Out") }
    RowLabel { text: qsTr("Midi Out Channel"); indent: 2 }
    KyNumericSliderEditorPlus1 {
        Layout.fillWidth: true
        enabled: root.editable
        kycontainer: root.presetModel
        childName: "midiOutChannel"
    }
    RowLabel { text: qsTr("Slider L CC"); indent: 2 }
    Slider { childName: "midiCCSliderL" }
    RowLabel { text: qsTr("Slider R CC"); indent: 2 }
    Slider { childName: "midiCCSliderR" }

    // Automations
    SectionTitle { text: qsTr("Automations") }
    SubTitle { text: qsTr("Vibrato"); Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Rate"); indent: 2 }
    Combo { childName: "autopitchRate"; model: root.beatModel }
    RowLabel { text: qsTr("Range"); indent: 2 }
    Slider { childName: "autopitchRange" }
    SubTitle { text: qsTr("Tremolo"); Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Rate"); indent: 2 }
    Combo { childName: "tremoloRate"; model: root.beatModel }
    RowLabel { text: qsTr("Range"); indent: 2 }
    Slider { childName: "tremoloRange" }
    SubTitle { text: qsTr("Auto-pan"); Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Rate"); indent: 2 }
    Combo { childName: "autopanRate"; model: root.beatModel }
    RowLabel { text: qsTr("Range"); indent: 2 }
    Slider { childName: "autopanRange" }
    SubTitle { text: qsTr("Auto-filter"); Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Rate"); indent: 2 }
    Combo { childName: "autowahRate"; model: root.beatModel }
    RowLabel { text: qsTr("Range"); indent: 2 }
    Slider { childName: "autowahRange" }

    // Effects
    SectionTitle { text: qsTr("Effects") }
    SubTitle { text: qsTr("Delay") }
    Combo {
        id: delayBox
        childName: "delayOnOff"
        model: [qsTr("Off"), qsTr("1 beat"), qsTr("1/2 beat"), qsTr("1/3 beat"), qsTr("1/4 beat"), qsTr("1/6 beat"),
            qsTr("1/8 beat"), qsTr("manual")]
    }
    RowLabel { text: qsTr("Mode"); indent: 2 }
    Combo {
        kycontainer: root.presetModel ? root.presetModel.delay : null
        childName: "mode"
        model: [qsTr("Mono"), qsTr("Stereo")]
    }
    RowLabel { text: qsTr("Time"); indent: 2; visible: delayBox.currentIndex === 7 }
    Slider {
        objectName: "delayTimeSlider"
        visible: delayBox.currentIndex === 7
        kycontainer: root.presetModel ? root.presetModel.delay : null
        childName: "effectTime"
        text: F.delayTimeText(value)
    }
    RowLabel { text: qsTr("Feedback"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.delay : null
        childName: "feedback"
        text: F.roundedPercent(Math.round(value), 96, Math.max(1, maxValue))
    }
    SubTitle { text: qsTr("Distortion") }
    KyBooleanSwitchEditor { enabled: root.editable; kycontainer: root.presetModel; childName: "distortionOnOff" }
    RowLabel { text: qsTr("Filter frequency"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.distortion : null
        childName: "lowPassFilterFrequency"
        text: F.frequencyText(Math.round(value), Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Filter resonance"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.distortion : null
        childName: "lowPassFilterResonance"
        percentage: true
    }
    SubTitle { text: qsTr("Equalizer") }
    KyBooleanSwitchEditor { enabled: root.editable; kycontainer: root.presetModel; childName: "equalizerOnOff" }
    RowLabel { text: qsTr("Low gain"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.equalizer : null
        childName: "lowBandGain"
        text: F.gainText(Math.round(value), Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Mid-low gain"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.equalizer : null
        childName: "lowMidBandGain"
        text: F.gainText(Math.round(value), Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Mid-high gain"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.equalizer : null
        childName: "highMidBandGain"
        text: F.gainText(Math.round(value), Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("High gain"); indent: 2 }
    Slider {
        kycontainer: root.presetModel ? root.presetModel.equalizer : null
        childName: "highBandGain"
        text: F.gainText(Math.round(value), Math.max(1, maxValue))
    }
    SubTitle { text: qsTr("Modulation"); Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Type"); indent: 2 }
    Combo { childName: "chorusPreset"; model: [qsTr("Off"), qsTr("Chorus"), qsTr("Flanger"), qsTr("Phaser")] }
    RowLabel { text: qsTr("Chorus"); indent: 2; Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Feedback"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 0 ? root.presetModel.choruss[0] : null
        childName: "feedback"
        text: F.roundedPercent(Math.round(value), 89, Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Rate"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 0 ? root.presetModel.choruss[0] : null
        childName: "modulationRate"
        text: F.rateText(Math.round(value))
    }
    RowLabel { text: qsTr("Depth"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 0 ? root.presetModel.choruss[0] : null
        childName: "modulationDepth"
        percentage: true
    }
    RowLabel { text: qsTr("Flanger"); indent: 2; Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Feedback"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 1 ? root.presetModel.choruss[1] : null
        childName: "feedback"
        text: F.roundedPercent(Math.round(value), 89, Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Rate"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 1 ? root.presetModel.choruss[1] : null
        childName: "modulationRate"
        text: F.rateText(Math.round(value))
    }
    RowLabel { text: qsTr("Depth"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 1 ? root.presetModel.choruss[1] : null
        childName: "modulationDepth"
        percentage: true
    }
    RowLabel { text: qsTr("Phaser"); indent: 2; Layout.columnSpan: 2 }
    RowLabel { text: qsTr("Feedback"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 2 ? root.presetModel.choruss[2] : null
        childName: "feedback"
        text: F.roundedPercent(Math.round(value), 89, Math.max(1, maxValue))
    }
    RowLabel { text: qsTr("Rate"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 2 ? root.presetModel.choruss[2] : null
        childName: "modulationRate"
        text: F.rateText(Math.round(value))
    }
    RowLabel { text: qsTr("Depth"); indent: 3 }
    Slider {
        kycontainer: root.presetModel && root.presetModel.nbChorus > 2 ? root.presetModel.choruss[2] : null
        childName: "modulationDepth"
        percentage: true
    }

    function markClicked(id, button) {
        if (button !== Qt.LeftButton || !editable || !presetModel)
            return
        presetModel.toggleLedColor(id)
        if (soundModel && soundModel.instrType === MainManagerType.QmlInstrType_Percu)
            presetModel.toggleLedColor(convTableRightLeft[id])
    }

    function mirrored() {
        return MainManager.keyboardViewStyle !== 0
    }

    function rebuildChords() {
        if (!presetModel || currentChordsKeyboardType < 0) {
            chordsKeyboard.layout = KeyboardLayouts.emptyKeyboardLayout()
            return
        }
        var layout
        var offset
        if (currentChordsKeyboardType === MainManagerType.KeyboardType_KyZidurL) {
            layout = mirrored() ? KeyboardLayouts.leftKeyboardLayoutMirrored() : KeyboardLayouts.leftKeyboardLayout()
            offset = -25
        } else if (currentChordsKeyboardType === MainManagerType.KeyboardType_KyZidurS) {
            layout = mirrored() ? KeyboardLayouts.leftKeyboardSLayoutMirrored() : KeyboardLayouts.leftKeyboardSLayout()
            offset = -7
        } else {
            console.error("Current keyboard type unknown: " + currentChordsKeyboardType)
            return
        }
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            var id = keys[i].keyId
            if (currentChordsKeyboardType === MainManagerType.KeyboardType_KyZidurS)
                id = convTableSToL[id + 26] - 58
            id += offset
            keys[i].keyId = id
            keys[i].name = "" + id
        }
        chordsKeyboard.layout = layout
        recolourChords()
    }

    function recolourChords() {
        var layout = chordsKeyboard.layout
        if (!layout || !presetModel)
            return
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            var id = keys[i].keyId
            keys[i].color = id === 0 ? HexagonalKey.Red
                                     : presetModel.multinoteContains(id) ? HexagonalKey.Green : HexagonalKey.White
        }
    }

    function rebuildMarks() {
        if (!presetModel || !lightsMappingVisible || currentKeyboardType < 0) {
            marksRight.layout = KeyboardLayouts.emptyKeyboardLayout()
            marksLeft.layout = KeyboardLayouts.emptyKeyboardLayout()
            return
        }
        var right
        var left
        if (currentKeyboardType === MainManagerType.KeyboardType_KyZidurL) {
            right = mirrored() ? KeyboardLayouts.rightKeyboardLayoutMirrored() : KeyboardLayouts.rightKeyboardLayout()
            left = mirrored() ? KeyboardLayouts.leftKeyboardLayoutMirrored() : KeyboardLayouts.leftKeyboardLayout()
        } else if (currentKeyboardType === MainManagerType.KeyboardType_KyZidurS) {
            right = mirrored() ? KeyboardLayouts.rightKeyboardSLayoutMirrored() : KeyboardLayouts.rightKeyboardSLayout()
            left = mirrored() ? KeyboardLayouts.leftKeyboardSLayoutMirrored() : KeyboardLayouts.leftKeyboardSLayout()
        } else {
            console.error("Current keyboard type unknown: " + currentKeyboardType)
            return
        }
        var n = right.keys.length
        var isS = currentKeyboardType === MainManagerType.KeyboardType_KyZidurS
        for (var i = 0; i < n; ++i) {
            var r = right.keys[i]
            var l = left.keys[i]
            var rid = r.keyId
            var lid = l.keyId + n
            if (isS) {
                rid = convTableSToL[rid]
                lid = convTableSToL[lid]
            }
            r.keyId = rid
            r.name = ""
            l.keyId = lid
            l.name = ""
        }
        marksRight.layout = right
        marksLeft.layout = left
        recolourMarks()
    }

    function recolourMarks() {
        if (!presetModel)
            return
        var boards = [marksRight.layout, marksLeft.layout]
        for (var b = 0; b < boards.length; ++b) {
            if (!boards[b])
                continue
            var keys = boards[b].keys
            for (var i = 0; i < keys.length; ++i)
                keys[i].color = presetModel.ledColor(keys[i].keyId)
        }
    }

    onPresetModelChanged: {
        rebuildChords()
        rebuildMarks()
    }
    onLightsMappingVisibleChanged: rebuildMarks()
    onCurrentKeyboardTypeChanged: rebuildMarks()
    onCurrentChordsKeyboardTypeChanged: rebuildChords()
    Component.onCompleted: {
        rebuildChords()
        rebuildMarks()
    }

    Connections {
        target: root.presetModel
        ignoreUnknownSignals: true
        function onMultinoteChanged() { root.recolourChords() }
        function onLedArrayChanged() { root.recolourMarks() }
    }
}
