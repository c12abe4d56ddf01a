import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"

// KyNumericSliderEditor shown one higher: a value v is shown and placed as v + 1.
Row {
    id: root
    property QtObject kycontainer: null
    property string childName: ""
    property alias text: label.text
    property alias value: slider.value

    spacing: 5

    KyLabel {
        id: label
        width: 45
        anchors.verticalCenter: parent.verticalCenter
        text: Math.round(slider.value)
    }
    C2.Slider {
        id: slider
        width: root.width - label.width - root.spacing
        enabled: root.enabled
        from: root.kycontainer ? root.kycontainer[root.childName + "_min"] + 1 : 1
        to: root.kycontainer ? root.kycontainer[root.childName + "_max"] + 1 : 1
        stepSize: 1
        snapMode: C2.Slider.SnapAlways
        value: root.kycontainer ? root.kycontainer[root.childName] + 1 : 1
        onValueChanged: {
            if (root.kycontainer && root.kycontainer[root.childName] !== Math.round(value) - 1)
                root.kycontainer[root.childName] = Math.round(value) - 1
        }
    }
}
