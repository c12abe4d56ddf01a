import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

BusyIndicatorStyle {
    id: kyStyle
    property color styleColor: mainWindow.generalDarkColor
    indicator: Item {
        implicitWidth: 48
        implicitHeight: 48
        opacity: control.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        Icon {
            id: spinner
            anchors.fill: parent
            color: kyStyle.styleColor
            imgSrc: parent.width <= 32 ? "/img/spinner_small.png" : parent.width >= 48 ? "/img/spinner_large.png" : "/img/spinner_medium.png"
            RotationAnimator on rotation {
                running: control.running && control.visible
                from: 0; to: 360; duration: 800; loops: Animation.Infinite
            }
        }
    }
}
