import QtQuick 2.15
import "../Util"

// A bold, right-aligned label of the profile page; a click gives its field the focus.
KyLabel {
    property Item target: null
    width: 150
    horizontalAlignment: Text.AlignRight
    font.bold: true
    MouseArea {
        anchors.fill: parent
        onClicked: if (parent.target) parent.target.forceActiveFocus()
    }
}
