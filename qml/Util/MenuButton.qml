import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// One entry of the navigation bar: icon, name, an underline in the page's colour, and a badge
// counting the updates waiting on that page.
Button {
    id: root
    property string menuName
    property color bgColor: mainWindow.generalDarkColor
    property url bgImageSource
    property int nbUpdates: 0

    checkable: true
    implicitWidth: 100
    implicitHeight: 100
    width: 100
    height: parent ? parent.height : 100
    activeFocusOnPress: false

    // The name, for one cut short: shown under the bar, clear of the name it repeats. Lying over
    // the button, this area is the one told when the pointer comes and goes: the button's own
    // `hovered` turns on with a press and never hears that the pointer left.
    KyTooltip {
        id: pointerArea
        objectName: "menuTooltip"
        anchors.fill: parent
        tooltip: root.menuName
        below: true
    }

    style: ButtonStyle {
        background: Item {
            FocusFrame { shown: control.activeFocus; anchors.margins: 2 }
        }
        label: Item {
            implicitWidth: 100
            implicitHeight: 100
            KyLabel {
                id: nameLabel
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: underline.top
                anchors.bottomMargin: 5
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.menuName
                color: mainWindow.generalDarkColor
            }
            Item {
                id: iconZone
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.bottom: nameLabel.top
                anchors.bottomMargin: 4
                anchors.horizontalCenter: parent.horizontalCenter
                width: height
                Icon {
                    id: menuIcon
                    anchors.fill: parent
                    imgSrc: root.bgImageSource
                    color: mainWindow.generalDarkColor
                }
                UpdateBadge {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: -3
                    anchors.bottomMargin: -3
                    nbUpdates: root.nbUpdates
                }
            }
            Rectangle {
                id: underline
                objectName: "menuUnderline"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 16
                height: 3
                color: (pointerArea.containsMouse || root.checked) ? root.bgColor : "transparent"
            }
        }
    }
}
