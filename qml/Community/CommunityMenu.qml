import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Util"

// The community page; its views come with the community's own page code.
Rectangle {
    id: root
    property int currentMenu: 0
    color: mainWindow.generalBgColor

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20
        KyLabel {
            text: [qsTr("Tutorials"), qsTr("File sharing"), qsTr("Documents"), qsTr("Links")][root.currentMenu] || ""
            fontPointSize: 25
            font.bold: true
            color: mainWindow.communityColor
        }
        Item { Layout.fillHeight: true }
    }
}
