import QtQuick 2.15
import QtQuick.Controls 1.4
import CppClasses 1.0
import "../../Util"
import "../../KyStyles"
import "../../Keyboards"
import "SampleFormulas.js" as S

// The 127 notes of a melodic sound; the selected sample's reference note and range are
// shown and changed by clicks and double clicks.
Column {
    id: root
    property var soundModel: null
    property var layerModel: null
    property int layerIndex: -1
    property var sampleModel: null
    property bool editable: true
    readonly property int keyboardItemMargins: 10
    readonly property real keyboardItemWidth: keyboard.implicitWidth + 2 * keyboardItemMargins
    property alias keyboardItem: keyboard

    Row {
        height: 42
        spacing: 10
        leftPadding: 10
        KyLabel { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Display:") }
        ComboBox {
            id: displayBox
            width: 130
            anchors.verticalCenter: parent.verticalCenter
            model: [qsTr("Notes"), qsTr("Midi values")]
            style: KyComboBoxStyle {}
            onCurrentIndexChanged: root.rebuild()
        }
    }
    KyScrollView {
        id: scroll
        width: parent.width
        height: parent.height - 42
        Rectangle {
            visible: root.layerModel !== null && root.layerModel !== undefined
            width: keyboard.implicitWidth + 2 * root.keyboardItemMargins
            height: 1300
            color: mainWindow.generalBgColor
            Keyboard {
                id: keyboard
                objectName: "melodicKeyboard"
                x: root.keyboardItemMargins
                y: root.keyboardItemMargins
                height: parent.height - 2 * root.keyboardItemMargins
                keysDraggable: false
                keysDoubleClickable: true
                keysExclusiveDoubleClick: true
                onKeyClicked: root.clickKey(id)
                onKeyDoubleClicked: root.doubleClickKey(id)
                onKeyDropped: root.dropOnKey(id, drop)
            }
        }
    }

    function rebuild() {
        if (!soundModel) {
            keyboard.layout = KeyboardLayouts.emptyKeyboardLayout()
            return
        }
        var layout = KeyboardLayouts.fullKeyboardLayout()
        var original = KeyboardLayouts.fullKeyboardLayout()
        var octave = soundModel.octave
        var range = S.playableRange(octave)
        var keys = layout.keys
        var src = original.keys
        if (octave % 2 === 0) {
            for (var i = 0; i < keys.length; ++i) {
                if (i < 12) {
                    if (i + 12 >= src.length)
                        continue
                    var rowDiff = src[i + 12].row - src[i].row
                    keys[i].column = src[i + 12].column
                    keys[i].row = 3 + src[i].row - (rowDiff === 3 ? 4 : 3)
                    keys[i].offset = src[i + 12].offset
                } else {
                    var diff = src[i].row - src[i - 12].row
                    keys[i].column = src[i - 12].column
                    keys[i].row = 3 + src[i].row - diff
                    keys[i].offset = src[i - 12].offset - 1
                }
            }
        }
        for (var k = 0; k < keys.length; ++k) {
            keys[k].discrete = keys[k].keyId < range.first || keys[k].keyId > range.last
            keys[k].name = displayBox.currentIndex === 0 ? src[k].name : "" + keys[k].keyId
        }
        keyboard.layout = layout
        recolour()
        scroll.flickableItem.contentY = keyboard.ySpacing * S.melodicScrollRows(octave)
    }

    function recolour() {
        var layout = keyboard.layout
        if (!layout)
            return
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            var n = keys[i].keyId
            if (!sampleModel)
                keys[i].color = HexagonalKey.White
            else if (n === sampleModel.unityNote)
                keys[i].color = HexagonalKey.Red
            else if (n < sampleModel.startNote || n > sampleModel.endNote)
                keys[i].color = HexagonalKey.White
            else
                keys[i].color = HexagonalKey.Green
        }
    }

    function apply(change) {
        if (!change)
            return
        if (change.unityNote !== undefined)
            sampleModel.setUnityNote(change.unityNote)
        if (change.startNote !== undefined)
            sampleModel.setStartNote(change.startNote)
        if (change.endNote !== undefined)
            sampleModel.setEndNote(change.endNote)
    }
    function clickKey(n) {
        if (!sampleModel || !editable)
            return
        apply(S.melodicClick(sampleModel.unityNote, sampleModel.startNote, sampleModel.endNote, n))
    }
    function doubleClickKey(n) {
        if (!sampleModel || !editable)
            return
        apply(S.melodicDoubleClick(sampleModel.unityNote, sampleModel.startNote, sampleModel.endNote, n))
    }
    function dropOnKey(n, drop) {
        if (!editable || !drop.hasUrls || !S.allWav(drop.urls, false))
            return
        drop.accept()
        SoundManager.editSoundAddSamplesFromFiles(layerIndex, drop.urls, MainManagerType.KeyboardType_None, -1, n)
    }

    onSoundModelChanged: rebuild()
    onSampleModelChanged: recolour()
    Component.onCompleted: rebuild()
    Connections {
        target: root.soundModel
        ignoreUnknownSignals: true
        function onOctaveChanged() { root.rebuild() }
    }
    Connections {
        target: root.sampleModel
        ignoreUnknownSignals: true
        function onUnityNoteChanged() { root.recolour() }
        function onStartNoteChanged() { root.recolour() }
        function onEndNoteChanged() { root.recolour() }
    }
}
