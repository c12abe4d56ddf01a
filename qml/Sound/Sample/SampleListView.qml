import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import CppClasses 1.0
import "../../Util"
import "../../KyStyles"
import "SampleFormulas.js" as S

// The samples of the selected layer: the list with its drop area and buttons, the details
// of the current sample and the key views.
Item {
    id: root
    property var soundModel: null
    property var layerModel: null
    property int layerIndex: -1
    property bool editable: true
    readonly property int nbSamples: list.count
    readonly property var currentSample: list.currentIndex >= 0 && layerModel && list.currentIndex < layerModel.nbSample
                                         ? layerModel.samples[list.currentIndex] : null
    readonly property var currentNote: currentSample && soundModel ? noteFor(currentSample) : null
    readonly property int currentKeyboardType: percuView.currentKeyboardType
    property alias listItem: list
    property alias percuViewItem: percuView
    property alias melodicViewItem: melodicView
    property int removalIndex: -1


    function noteFor(sample) {
        if (!soundModel || !sample)
            return null
        var n = soundModel.mappingLFromNote(sample.startNote)
        return n ? n : null
    }
    function copyRow(index) {
        var sample = layerModel.samples[index]
        var note = noteFor(sample)
        if (note)
            SoundManager.copySample(sample, note.name, note.categoryName, note.noteOff)
        else
            SoundManager.copySample(sample, qsTr("Pasted sample"), "", soundModel ? soundModel.activeNoteOff : false)
    }
    function askRemoval(index) {
        removalIndex = index
        var note = noteFor(layerModel.samples[index])
        removeBox.text = qsTr("Are you sure that you want to remove the sample %1 from this layer?")
            .arg(note ? note.displayString : index + 1)
        removeBox.open()
    }
    // Whether a drop on the list is taken (case is ignored here).
    function dropOnList(drop) {
        if (!editable || !drop.hasUrls || !S.allWav(drop.urls, true))
            return false
        drop.accept()
        SoundManager.editSoundAddSamplesFromFiles(layerIndex, drop.urls, currentKeyboardType)
        return true
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        Item {
            Layout.minimumWidth: 200
            width: 230
            Column {
                anchors.centerIn: parent
                visible: list.count === 0
                spacing: 10
                KyLabel {
                    text: qsTr("Drop your .wav files here.")
                    font.italic: true
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                InfoIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("The files will be converted to:<br>Sample rate: 44,100<br>Bits per sample: 16<br>Duration: max. 190sec (~3min)<br>Audio channels: 1")
                }
            }
            ListView {
                id: list
                objectName: "sampleList"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: buttons.top
                clip: true
                interactive: false
                focus: true
                model: root.layerModel ? root.layerModel.samples : []
                keyNavigationEnabled: true
                delegate: SampleListViewDelegate {
                    width: list.width
                    sampleModel: modelData
                    noteModel: root.noteFor(modelData)
                    isCurrentItem: ListView.isCurrentItem
                    itemIndex: index
                    editable: root.editable
                    onClicked: {
                        list.currentIndex = index
                        forceActiveFocus()
                    }
                    onCopy: root.copyRow(index)
                    onRemove: root.askRemoval(index)
                    onRename: if (noteModel) noteModel.setName(newName)
                    Connections {
                        target: root.soundModel
                        ignoreUnknownSignals: true
                        function onMappingLChanged() { noteModel = root.noteFor(modelData) }
                    }
                }
                DropArea {
                    anchors.fill: parent
                    onDropped: root.dropOnList(drop)
                }
            }
            Column {
                id: buttons
                visible: root.layerModel !== null && root.layerModel !== undefined
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 5
                spacing: 5
                height: visible ? implicitHeight : 0
                Button {
                    width: parent.width
                    text: qsTr("Add samples")
                    enabled: root.editable
                    style: KyButtonStyle {}
                    onClicked: SoundManager.editSoundAddSamples(root.layerIndex, root.currentKeyboardType)
                    tooltip: qsTr("Add samples from .wav files to this layer")
                }
                Button {
                    width: parent.width
                    text: qsTr("Copy selected sample")
                    enabled: list.currentIndex >= 0
                    style: KyButtonStyle {}
                    onClicked: root.copyRow(list.currentIndex)
                }
                Button {
                    objectName: "pasteSampleButton"
                    width: parent.width
                    text: qsTr("Paste sample")
                    enabled: root.editable && SoundManager.hasCopiedSample
                    style: KyButtonStyle {}
                    onClicked: SoundManager.editSoundPasteSample(root.layerIndex, root.currentKeyboardType)
                    tooltip: qsTr("Add copied sample into this layer")
                }
            }
        }
        Row {
            Layout.minimumWidth: 500
            Layout.fillWidth: true
            // In the room the sample's settings take once one is chosen, away from its borders.
            KyLabel {
                visible: list.count === 0
                width: Math.max(300, parent.width - (melodicView.visible ? melodicView.width : percuView.width) - 1)
                height: parent.height
                padding: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: qsTr("No sample selected")
            }
            KyScrollView {
                id: detailsScroll
                visible: list.count > 0
                width: Math.max(300, parent.width - (melodicView.visible ? melodicView.width : percuView.width) - 1)
                height: parent.height
                paddings: 10
                // The details take the room there is, their texts wrapping in it; what cannot
                // wrap scrolls sideways rather than being cut.
                SampleEditView {
                    objectName: "sampleEditView"
                    width: Math.max(narrowestWidth, detailsScroll.viewport.width - 2 * detailsScroll.paddings)
                    soundModel: root.soundModel
                    sampleModel: root.currentSample
                    noteModel: root.currentNote
                    index: list.currentIndex
                    editable: root.editable
                }
            }
            Rectangle { width: 1; height: parent.height; color: mainWindow.generalSeparatorColor }
            SampleKeyboardView {
                id: melodicView
                visible: root.soundModel && root.soundModel.instrType === MainManagerType.QmlInstrType_Harmonic
                width: visible ? keyboardItemWidth + 20 : 0
                height: parent.height
                soundModel: root.soundModel
                layerModel: root.layerModel
                layerIndex: root.layerIndex
                sampleModel: root.currentSample
                editable: root.editable
            }
            SampleKeyboardViewPercu {
                id: percuView
                visible: root.soundModel && root.soundModel.instrType !== MainManagerType.QmlInstrType_Harmonic
                // Never narrower than its display choices, whose keys may have shrunk under them.
                width: visible ? Math.max(keyboardItemWidth + 20, 290) : 0
                height: parent.height
                soundModel: root.soundModel
                layerModel: root.layerModel
                layerIndex: root.layerIndex
                sampleModel: root.currentSample
                noteModel: root.currentNote
                editable: root.editable
                onKeySelected: list.currentIndex = index
                onShowContextMenu: {
                    list.currentIndex = index
                    if (list.currentItem) {
                        list.currentItem.forceActiveFocus()
                        list.currentItem.openContextMenu()
                    }
                }
                onRemove: if (list.currentIndex >= 0) root.askRemoval(list.currentIndex)
            }
        }
    }
    MessageDialog {
        id: removeBox
        title: qsTr("Remove sample")
        standardButtons: StandardButton.Yes | StandardButton.No
        onYes: SoundManager.editSoundRemoveSample(root.layerIndex, root.removalIndex)
    }
    Connections {
        target: SoundManager
        ignoreUnknownSignals: true
        function onChangeCurrentSelectedSample(index) { list.currentIndex = index }
    }
}
