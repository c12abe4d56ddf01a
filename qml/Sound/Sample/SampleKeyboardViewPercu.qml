import QtQuick 2.15
import QtQuick.Controls 1.4
import CppClasses 1.0
import "../../Util"
import "../../KyStyles"
import "../../Keyboards"
import "SampleFormulas.js" as S

// The two keyboards of a percussion or sample-type sound as its drum map lays them out:
// keys with a sample in the layer, the selected sample's key, and key-by-key selection,
// paste, drop and move.
FocusScope {
    id: root
    property var soundModel: null
    property var layerModel: null
    property int layerIndex: -1
    property var sampleModel: null
    property var noteModel: null
    property bool editable: true
    readonly property int keyboardItemMargins: 10
    readonly property bool hasMapping: soundModel !== null && soundModel !== undefined
                                       && (soundModel.instrType === MainManagerType.QmlInstrType_Percu
                                           || soundModel.instrType === MainManagerType.QmlInstrType_Sample)
    readonly property bool isPercu: soundModel !== null && soundModel !== undefined
                                    && soundModel.instrType === MainManagerType.QmlInstrType_Percu
    readonly property int currentKeyboardType: typeBox.currentIndex === 1 ? MainManagerType.KeyboardType_KyZidurS
                                                                          : MainManagerType.KeyboardType_KyZidurL
    readonly property bool showRight: sideBox.currentIndex !== 1
    readonly property bool showLeft: sideBox.currentIndex !== 0
    readonly property real keyboardItemWidth: 2 * keyboardItemMargins
                                              + (showRight ? rightKeyboard.implicitWidth : 0)
                                              + (showLeft ? leftKeyboard.implicitWidth : 0)
                                              + (showRight && showLeft ? 10 : 0)
    property alias rightKeyboardItem: rightKeyboard
    property alias leftKeyboardItem: leftKeyboard
    property int contextPosition: -1

    signal keySelected(int index)
    signal showContextMenu(int index)
    signal remove()

    Keys.onDeletePressed: if (editable) remove()

    Column {
        anchors.fill: parent
        Column {
            height: root.isPercu ? 64 : 42
            leftPadding: 10
            spacing: 4
            KyLabel { text: qsTr("Display:") }
            Row {
                spacing: 10
                ComboBox {
                    id: sideBox
                    width: 150
                    visible: root.isPercu
                    model: [qsTr("Right keyboard"), qsTr("Left keyboard"), qsTr("Both keyboards")]
                    currentIndex: root.isPercu ? 0 : 2
                    style: KyComboBoxStyle {}
                }
                ComboBox {
                    id: typeBox
                    width: 110
                    model: ["ri-diror O", "di-ridev I"]
                    currentIndex: MainManager.keyboardTypeDefaultHandling === 1 ? 1 : 0
                    style: KyComboBoxStyle {}
                }
            }
        }
        KyScrollView {
            id: keysScroll
            width: parent.width
            height: parent.height - (root.isPercu ? 64 : 42)
            Rectangle {
                visible: root.layerModel !== null && root.layerModel !== undefined
                width: root.keyboardItemWidth
                // The keys shrink to the room there is, so the whole grid shows in a small window.
                height: Math.max(150, Math.min(root.currentKeyboardType === MainManagerType.KeyboardType_KyZidurL ? 600 : 400,
                                               keysScroll.height - 2))
                color: mainWindow.generalBgColor
                Row {
                    x: root.keyboardItemMargins
                    y: root.keyboardItemMargins
                    height: parent.height - 2 * root.keyboardItemMargins
                    spacing: 10
                    layoutDirection: MainManager.keyboardViewStyle === 0 ? Qt.LeftToRight : Qt.RightToLeft
                    Keyboard {
                        id: rightKeyboard
                        objectName: "percuRightKeyboard"
                        visible: root.showRight
                        width: visible ? implicitWidth : 0
                        height: parent.height
                        verticalOffset: root.showLeft && root.showRight ? -1 : 0
                        keysOnDraggedParent: root
                        onKeyClicked: root.clickKey(id, button)
                        onKeyDropped: root.dropOnKey(id, drop)
                    }
                    Keyboard {
                        id: leftKeyboard
                        objectName: "percuLeftKeyboard"
                        visible: root.showLeft
                        width: visible ? implicitWidth : 0
                        height: parent.height
                        verticalOffset: root.showLeft && root.showRight ? 1 : 0
                        keysOnDraggedParent: root
                        onKeyClicked: root.clickKey(id, button)
                        onKeyDropped: root.dropOnKey(id, drop)
                    }
                }
            }
        }
    }
    Menu {
        id: pasteMenu
        MenuItem {
            text: qsTr("Paste")
            enabled: root.editable && SoundManager.hasCopiedSample
            onTriggered: SoundManager.editSoundPasteSample(root.layerIndex, root.currentKeyboardType,
                                                           root.contextPosition)
        }
    }

    function mirrored() { return MainManager.keyboardViewStyle !== 0 }

    function noteAt(position) {
        var entry
        if (currentKeyboardType === MainManagerType.KeyboardType_KyZidurL)
            entry = soundModel.mappingLAt(position)
        else if (currentKeyboardType === MainManagerType.KeyboardType_KyZidurS)
            entry = soundModel.mappingSAt(position)
        else {
            console.error("Current keyboard type unknown: " + currentKeyboardType)
            return -1
        }
        return entry ? entry.note : -1
    }

    function rebuild() {
        if (!soundModel || soundModel.mappingLSize === 0 || !hasMapping) {
            rightKeyboard.layout = KeyboardLayouts.emptyKeyboardLayout()
            leftKeyboard.layout = KeyboardLayouts.emptyKeyboardLayout()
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
        var length = right.keys.length
        for (var i = 0; i < length; ++i) {
            right.keys[i].keyId = S.percuKeyId(right.keys[i].keyId, false, length)
            left.keys[i].keyId = S.percuKeyId(left.keys[i].keyId, true, length)
            right.keys[i].name = ""
            left.keys[i].name = ""
            right.keys[i].discrete = false
            left.keys[i].discrete = false
        }
        rightKeyboard.layout = right
        leftKeyboard.layout = left
        recolour()
    }

    function recolour() {
        if (!soundModel || !layerModel)
            return
        var boards = [rightKeyboard.layout, leftKeyboard.layout]
        for (var b = 0; b < boards.length; ++b) {
            if (!boards[b])
                continue
            var keys = boards[b].keys
            for (var i = 0; i < keys.length; ++i) {
                var note = noteAt(keys[i].keyId)
                if (noteModel && note === noteModel.note)
                    keys[i].color = HexagonalKey.Red
                else if (layerModel.hasSampleAtNote(note))
                    keys[i].color = HexagonalKey.Orange
                else
                    keys[i].color = HexagonalKey.White
            }
        }
    }

    function clickKey(position, button) {
        var note = noteAt(position)
        if (note < 0 || !layerModel)
            return
        var index = layerModel.getSampleIndexAtNote(note)
        if (index >= 0) {
            if (button === Qt.LeftButton)
                keySelected(index)
            else if (button === Qt.RightButton)
                showContextMenu(index)
        } else if (button === Qt.RightButton) {
            contextPosition = position
            pasteMenu.popup()
        }
    }

    function dropOnKey(position, drop) {
        if (!editable || !layerModel)
            return
        var note = noteAt(position)
        if (drop.hasUrls) {
            if (!S.allWav(drop.urls, false) || layerModel.hasSampleAtNote(note))
                return
            drop.accept()
            SoundManager.editSoundAddSamplesFromFiles(layerIndex, drop.urls, currentKeyboardType, position)
            return
        }
        var sources = drop.source ? [drop.source] : []
        if (sources.length !== 1 || !sources[0].isHexagonalKey || layerModel.hasSampleAtNote(note))
            return
        drop.accept(Qt.MoveAction)
        SoundManager.editSoundMoveSample(layerIndex, sources[0].keyData.keyId, position, currentKeyboardType)
    }

    onSoundModelChanged: rebuild()
    onLayerModelChanged: rebuild()
    onCurrentKeyboardTypeChanged: rebuild()
    onHasMappingChanged: rebuild()
    onSampleModelChanged: recolour()
    onNoteModelChanged: recolour()
    Component.onCompleted: rebuild()
    Connections {
        target: MainManager
        function onKeyboardViewStyleChanged() { root.rebuild() }
        function onKeyboardTypeDefaultHandlingChanged() {
            typeBox.currentIndex = MainManager.keyboardTypeDefaultHandling === 1 ? 1 : 0
        }
    }
    Connections {
        target: root.soundModel
        ignoreUnknownSignals: true
        function onMappingLChanged() { root.recolour() }
        function onMappingSChanged() { root.recolour() }
    }
}
