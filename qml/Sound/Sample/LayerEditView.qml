import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import "../../Util"
import "../../KyStyles"

// The velocity range of one layer, and its removal.
Row {
    id: root
    property var layerModel: null
    property int layerIndex: -1
    property bool editable: true

    spacing: 30

    function reset() {
        minBox.maximumValue = layerModel ? layerModel.maxVelocity : 127
        maxBox.minimumValue = layerModel ? layerModel.minVelocity : 1
        if (layerModel) {
            minBox.value = layerModel.minVelocity
            maxBox.value = layerModel.maxVelocity
        }
    }
    onLayerModelChanged: reset()
    Component.onCompleted: reset()

    Connections {
        target: root.layerModel
        ignoreUnknownSignals: true
        function onMinVelocityChanged() {
            minBox.value = root.layerModel.minVelocity
            maxBox.minimumValue = root.layerModel.minVelocity
        }
        function onMaxVelocityChanged() {
            maxBox.value = root.layerModel.maxVelocity
            minBox.maximumValue = root.layerModel.maxVelocity
        }
    }

    Row {
        spacing: 10
        KyLabel { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Minimum velocity:") }
        SpinBox {
            id: minBox
            objectName: "minVelocityBox"
            minimumValue: 1
            enabled: root.editable
            style: KySpinBoxStyle {}
            onValueChanged: if (root.layerModel) root.layerModel.setMinVelocity(value)
        }
    }
    Row {
        spacing: 10
        KyLabel { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Maximum velocity:") }
        SpinBox {
            id: maxBox
            objectName: "maxVelocityBox"
            maximumValue: 127
            enabled: root.editable
            style: KySpinBoxStyle {}
            onValueChanged: if (root.layerModel) root.layerModel.setMaxVelocity(value)
        }
    }
    Button {
        text: qsTr("Remove layer")
        enabled: root.editable
        style: KyButtonStyle {}
        onClicked: removeBox.open()
    }
    MessageDialog {
        id: removeBox
        title: qsTr("Remove layer")
        text: qsTr("Are you sure that you want to remove the layer %1 from this ze-vorod?").arg(root.layerIndex + 1)
        standardButtons: StandardButton.Yes | StandardButton.No
        onYes: SoundManager.editSoundRemoveLayer(root.layerIndex)
    }
}
