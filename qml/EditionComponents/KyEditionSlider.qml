import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"

// The minimum, a slider and the maximum, with the current value; `edited` is emitted when
// the slider is released, not while it moves.
Row {
    id: root
    property bool editable: true
    property alias value: slider.value
    property alias minimumValue: slider.minimumValue
    property alias maximumValue: slider.maximumValue
    property alias stepSize: slider.stepSize
    readonly property real sliderWidth: slider.implicitWidth

    signal edited(real newValue)

    spacing: 5

    KyLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Math.round(slider.minimumValue)
    }
    Slider {
        id: slider
        enabled: root.editable
        stepSize: 1
        onPressedChanged: {
            if (!pressed)
                root.edited(value)
        }
    }
    KyLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Math.round(slider.maximumValue)
    }
    KyLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("(%1)").arg(Math.round(slider.value))
    }
}
