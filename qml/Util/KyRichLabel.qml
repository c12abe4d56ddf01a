import QtQuick 2.15
import "KyLinks.js" as KyLinks

KyLabel {
    id: root
    property bool widthDefinedByText: true
    // Replaceable action for a clicked link; by default the system's browser opens web and mail
    // addresses, and other links are ignored.
    property var onLinkActivatedCode: function (link) { KyLinks.openExternally(link) }

    textFormat: Text.RichText
    wrapMode: widthDefinedByText ? Text.NoWrap : Text.WordWrap
    onLinkActivated: onLinkActivatedCode(link)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
