import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Util"
import "../../KyStyles"
import "../../Util/KyText.js" as KyText

// The sample editor tab: the velocity layers of the sound and the samples of the selected one.
Item {
    id: root
    property var soundModel: null
    property bool editable: true
    readonly property bool canShowSamples: soundModel !== null && soundModel !== undefined
                                           && soundModel.hasSamplesDownloaded
    readonly property var layers: soundModel ? soundModel.layers : []
    property int selectedLayer: 0
    readonly property var selectedLayerModel: selectedLayer >= 0 && selectedLayer < layers.length
                                              ? layers[selectedLayer] : null
    property alias sampleListItem: sampleList

    Column {
        visible: !root.canShowSamples
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 600)
        spacing: 20
        KyLabel {
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Click the button below to see this ze-vorod's samples. You will not be able to edit them. To change a ze-vorod, do it from your local library, and then update it on your di-radud.\nWarning: importing samples from the di-radud can take several minutes for large ze-vorods.")
        }
        Button {
            objectName: "seeSamplesButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("See samples")
            style: KyButtonStyle {}
            onClicked: SoundManager.getEditionSoundSamples()
        }
    }

    ColumnLayout {
        visible: root.canShowSamples
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        KyLabel { text: qsTr("Velocity layers"); font.bold: true }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: "transparent"
            border.color: mainWindow.generalSeparatorColor
            ScrollView {
                anchors.fill: parent
                anchors.margins: 1
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOn
                verticalScrollBarPolicy: Qt.ScrollBarAlwaysOff
                Row {
                    height: 40
                    spacing: 5
                    ExclusiveGroup { id: layerGroup }
                    Repeater {
                        model: root.layers
                        Button {
                            objectName: "layerButton" + index
                            height: 36
                            checkable: true
                            exclusiveGroup: layerGroup
                            checked: index === root.selectedLayer
                            text: KyText.fill(qsTr("Layer %1 (%2)"), [index + 1, modelData.displayString])
                            style: KyButtonStyle {}
                            onClicked: root.selectedLayer = index
                        }
                    }
                    Button {
                        height: 36
                        text: qsTr("+")
                        enabled: root.editable
                        style: KyButtonStyle {}
                        onClicked: SoundManager.editSoundAddLayer()
                    }
                }
            }
        }
        LayerEditView {
            visible: root.selectedLayerModel !== null
            layerModel: root.selectedLayerModel
            layerIndex: root.selectedLayerModel ? root.selectedLayer : -1
            editable: root.editable
        }
        KyLabel { visible: root.selectedLayerModel === null; text: qsTr("No layer selected") }
        KyLabel { text: qsTr("Samples (%1)").arg(sampleList.nbSamples); font.bold: true }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "transparent"
            border.color: mainWindow.generalSeparatorColor
            SampleListView {
                id: sampleList
                anchors.fill: parent
                anchors.margins: 1
                soundModel: root.soundModel
                layerModel: root.selectedLayerModel
                layerIndex: root.selectedLayerModel ? root.selectedLayer : -1
                editable: root.editable
            }
        }
    }
    Connections {
        target: SoundManager
        ignoreUnknownSignals: true
        function onChangeCurrentSelectedLayer(index) { root.selectedLayer = index }
    }
}
