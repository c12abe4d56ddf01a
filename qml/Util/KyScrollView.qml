import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"

// A scroll view in the house style around a padded content item.
ScrollView {
    id: root
    property alias paddings: padding.paddings
    property alias topPadding: padding.topPadding
    property alias bottomPadding: padding.bottomPadding
    property alias leftPadding: padding.leftPadding
    property alias rightPadding: padding.rightPadding
    property bool noHorizontalScroll: false
    property bool noVerticalScroll: false
    default property alias content: padding.data

    function scrollToTop() {
        flickableItem.contentY = 0
    }

    horizontalScrollBarPolicy: noHorizontalScroll ? Qt.ScrollBarAlwaysOff : Qt.ScrollBarAsNeeded
    verticalScrollBarPolicy: noVerticalScroll ? Qt.ScrollBarAlwaysOff : Qt.ScrollBarAsNeeded
    style: KyScrollViewStyle {}

    ItemWithPadding {
        id: padding
        width: root.noHorizontalScroll ? root.viewport.width : Math.max(implicitWidth, root.viewport.width)
        height: root.noVerticalScroll ? root.viewport.height : implicitHeight
    }
}
