import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Util"

// A setting's label, right-aligned in the first column; a click focuses its control.
KyLabel {
    property Item control: null
    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
    horizontalAlignment: Text.AlignRight
    MouseArea {
        anchors.fill: parent
        onClicked: if (parent.control) parent.control.forceActiveFocus(Qt.MouseFocusReason)
    }
}
