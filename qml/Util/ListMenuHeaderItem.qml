import QtQuick 2.15

// One column header of a library list; a click sorts by its column.
Item {
    id: root
    objectName: "columnHeader"
    property string name
    property bool sortArrowVisible: false
    property int currentSortOrder: Qt.AscendingOrder
    signal clicked()

    // Greyed, as the rows are, while the list cannot be used (not while a dialogue disables the
    // whole window).
    property bool usable: true
    readonly property color textColor: usable ? mainWindow.generalTextColor : mainWindow.generalInactiveColor

    implicitHeight: 20
    implicitWidth: Math.ceil(titleMetrics.advanceWidth) + 1 + 10 + (sortArrowVisible ? 10 : 0) + 11

    // The title's natural width: a Text's own implicitWidth can keep the elided width of a
    // first layout made before the column had its width, which cut short titles to "N…".
    TextMetrics {
        id: titleMetrics
        font: title.font
        text: title.text
    }

    Row {
        anchors.fill: parent
        spacing: 0
        Item { width: 10; height: 1 }
        KyLabel {
            id: title
            objectName: "columnTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(Math.ceil(titleMetrics.advanceWidth) + 1, root.width - 21 - (root.sortArrowVisible ? 10 : 0)))
            elide: Text.ElideRight
            text: root.name
            color: root.textColor
            fontPointSize: 11
        }
        Item {
            width: root.sortArrowVisible ? 10 : 0
            height: parent.height
            Icon {
                visible: root.sortArrowVisible
                anchors.left: parent.left
                anchors.leftMargin: 3
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 4
                imgSrc: "/img/arrow-down.png"
                color: root.textColor
                rotation: root.currentSortOrder === Qt.DescendingOrder ? 180 : 0
            }
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: mainWindow.generalSeparatorLightColor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
