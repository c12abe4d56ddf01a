import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

TabViewStyle {
    tabsMovable: false
    tabsAlignment: Qt.AlignHCenter
    tabOverlap: 1
    frameOverlap: 2
    frame: null
    leftCorner: null
    rightCorner: null
    tabBar: null
    tab: Rectangle {
        readonly property bool atBottom: control.tabPosition === Qt.BottomEdge
        implicitWidth: Math.min(title.implicitWidth + 20, control.width / Math.max(1, control.count))
        implicitHeight: title.implicitHeight + 10
        color: !styleData.enabled ? mainWindow.generalInactiveColor
                                  : styleData.selected ? mainWindow.generalDarkColor
                                                       : styleData.hovered ? mainWindow.generalHoverColor : mainWindow.generalBgColor
        border.color: mainWindow.generalItemColor
        rotation: atBottom ? 180 : 0
        FocusFrame { shown: styleData.activeFocus; anchors.margins: 1 }
        KyLabel {
            id: title
            anchors.centerIn: parent
            width: parent.width - 10
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            rotation: parent.atBottom ? 180 : 0
            // Titles can be names from outside (a preset's, read from a file): never markup.
            textFormat: Text.PlainText
            text: styleData.title
            color: (styleData.selected || styleData.hovered || !styleData.enabled) ? mainWindow.generalTextNegativeColor
                                                                                  : mainWindow.generalTextColor
        }
    }
}
