import QtQuick 2.15

KyLabel {
    id: root
    property bool widthDefinedByText: true
    // Replaceable action for a clicked link; by default the system's browser opens it.
    property var onLinkActivatedCode: function (link) { Qt.openUrlExternally(link) }

    textFormat: Text.RichText
    wrapMode: widthDefinedByText ? Text.NoWrap : Text.WordWrap
    onLinkActivated: onLinkActivatedCode(link)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
