import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ProgressBarStyle {
    id: kyStyle
    property color progressColor: mainWindow.generalItemColor

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 6
        radius: 3
        color: "white"
        border.width: 1
        border.color: kyStyle.progressColor
    }
    progress: Rectangle {
        radius: 4
        color: kyStyle.progressColor
        clip: true
        Item {
            anchors.fill: parent
            visible: control.indeterminate
            clip: true
            Image {
                // Not shared through the global image cache, which outlives every window and engine.
                cache: false
                id: stripes
                height: parent.height
                width: parent.width + 39
                source: "/img/progress-indeterminate.png"
                fillMode: Image.Tile
                NumberAnimation on x {
                    running: control.indeterminate && control.visible
                    from: -39; to: 0; duration: 800; loops: Animation.Infinite
                }
            }
        }
    }
}
