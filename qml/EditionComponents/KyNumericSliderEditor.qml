import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"

// A label and a slider over one integer property of an editing object, from its _min to
// its _max companion. Users may replace `text` to show the value their own way.
Row {
    id: root
    property QtObject kycontainer: null
    property string childName: ""
    property bool percentage: false
    property alias text: label.text
    property alias value: slider.value
    readonly property int maxValue: kycontainer ? kycontainer[childName + "_max"] : 0

    spacing: 5

    KyLabel {
        id: label
        width: 45
        anchors.verticalCenter: parent.verticalCenter
        text: root.percentage ? Math.floor(slider.value * 100 / Math.max(1, root.maxValue)) + "%"
                              : Math.round(slider.value)
    }
    C2.Slider {
        id: slider
        width: root.width - label.width - root.spacing
        enabled: root.enabled
        from: root.kycontainer ? root.kycontainer[root.childName + "_min"] : 0
        to: root.kycontainer ? root.kycontainer[root.childName + "_max"] : 0
        stepSize: 1
        snapMode: C2.Slider.SnapAlways
        value: root.kycontainer ? root.kycontainer[root.childName] : 0
        onValueChanged: {
            if (root.kycontainer && root.kycontainer[root.childName] !== Math.round(value))
                root.kycontainer[root.childName] = Math.round(value)
        }
    }
}
