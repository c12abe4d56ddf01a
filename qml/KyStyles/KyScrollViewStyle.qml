import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ScrollViewStyle {
    id: kyStyle
    // Bars shown whenever the content overflows, whatever the setting: for a view whose user
    // would otherwise not know that entries lie below its fold.
    property bool barsAlwaysShown: false
    readonly property bool alwaysShown: barsAlwaysShown
                                        || (typeof MainManager !== "undefined" && MainManager !== null && MainManager.showScrollBars === true)

    transientScrollBars: !alwaysShown
    minimumHandleLength: 30
    incrementControl: null
    decrementControl: null
    corner: null

    handle: Item {
        implicitWidth: 14
        implicitHeight: 14
        Rectangle {
            anchors.fill: parent
            anchors.margins: kyStyle.alwaysShown ? 2 : (styleData.hovered ? 2 : 4)
            radius: Math.min(width, height) / 2
            color: styleData.hovered ? mainWindow.generalDarkColor : "gray"
            opacity: !kyStyle.alwaysShown ? (styleData.hovered ? 1 : 0.8)
                                        : styleData.pressed ? 0.5 : (styleData.hovered ? 1 : 0.8)
            Behavior on anchors.margins { enabled: !kyStyle.alwaysShown; NumberAnimation { duration: 100 } }
        }
    }
    scrollBarBackground: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        color: "#DDD"
        border.color: "#AAA"
        visible: kyStyle.alwaysShown
        opacity: 1
    }
    frame: Rectangle {
        color: "transparent"
        border.width: control.frameVisible ? 1 : 0
        border.color: mainWindow.generalSeparatorColor
    }
}
