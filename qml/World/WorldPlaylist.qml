import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"
import "WorldLogic.js" as WorldLogic

// The playlist tab: a paged grid of tiles, twelve to a page, searched and sorted.
Item {
    id: root
    readonly property real r: mainWindow.globalRatio
    readonly property var proxy: WorldManager.playlistModel
    property int currentPage: 0
    readonly property int nbItemsPerPage: 12
    readonly property int nbColumns: 3
    readonly property int nbPages: proxy ? WorldLogic.nbPages(proxy.rows, nbItemsPerPage) : 0
    property var currentDetailedGame: null
    property bool gameDetailsWindowVisible: false
    readonly property real frameRadius: 30 * r
    readonly property real gridWidth: 3 * 350 * r + 2 * (proxy && proxy.rows > 1 ? 70 * r : 0)
    property var lastPattern: null

    onNbPagesChanged: currentPage = WorldLogic.pulledBackPage(currentPage, nbPages)
    function applySearch() {
        var pattern = WorldLogic.searchPattern(searchField.text)
        if (pattern === null || !proxy)
            return
        lastPattern = pattern
        proxy.filterRegExp = pattern
    }
    Component.onCompleted: {
        if (proxy)
            proxy.sortRoleName = Qt.binding(function () { return sortBox.currentKey })
        applySearch()
    }

    Rectangle {
        id: frame
        anchors.horizontalCenter: parent.horizontalCenter
        y: 160 * root.r
        width: root.gridWidth + 120 * root.r
        height: parent.height - y + root.frameRadius
        radius: root.frameRadius
        color: mainWindow.generalBgColor

        Item {
            id: headerRow
            x: 60 * root.r
            y: 40 * root.r
            width: parent.width - 120 * root.r
            height: 54 * root.r
            PlaylistSortComboBox {
                id: sortBox
                objectName: "playlistSort"
                anchors.verticalCenter: parent.verticalCenter
            }
            KyLabel {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -5 * root.r
                text: qsTr("Playlist")
                font.family: WorldLogic.titleFamily(Qt.fontFamilies())
                fontPointSize: Math.max(20, 48 * root.r)
                color: "#E84E1F"
            }
            PlaylistSearchTextField {
                id: searchField
                objectName: "playlistSearch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onTextChanged: root.applySearch()
            }
        }
        // The grid scrolls inside the page's column, which keeps 20 beside it for the scroll bar.
        C2.ScrollView {
            id: scroll
            anchors.top: headerRow.bottom
            anchors.topMargin: 60 * root.r
            anchors.bottom: pager.visible ? pager.top : parent.bottom
            anchors.bottomMargin: pager.visible ? 30 * root.r : root.frameRadius
            x: 60 * root.r - 20
            width: parent.width - 2 * x
            enabled: !root.gameDetailsWindowVisible
            clip: true
            contentWidth: width
            contentHeight: grid.height + 5
            Grid {
                id: grid
                objectName: "playlistGrid"
                y: 5
                x: (scroll.width - width) / 2
                columns: root.nbColumns
                columnSpacing: root.proxy && root.proxy.rows > 1 ? 70 * root.r : 0
                rowSpacing: 40 * root.r
                Repeater {
                    model: root.proxy
                    PlaylistGame {
                        game: display
                        visible: WorldLogic.rowInPage(index, root.currentPage, root.nbItemsPerPage)
                        onClicked: {
                            root.currentDetailedGame = display
                            root.gameDetailsWindowVisible = true
                        }
                    }
                }
            }
        }
        Row {
            id: pager
            objectName: "playlistPager"
            anchors.right: parent.right
            anchors.rightMargin: 60 * root.r
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.frameRadius + 40 * root.r
            visible: root.nbPages > 1
            height: Math.ceil(36 * root.r)
            // A square, or a pill end on the side given by roundedEnd (-1 left, 1 right).
            component PagerButton: Item {
                id: pagerButton
                property string label
                property bool current: false
                property int roundedEnd: 0
                signal activated()
                height: parent.height
                width: Math.max(height, pagerLabel.implicitWidth + 16)
                Rectangle {
                    anchors.fill: parent
                    radius: pagerButton.roundedEnd !== 0 ? height / 2 : 0
                    color: pagerButton.current ? "white" : "#FFD7C4"
                    border.width: pagerButton.current ? 1 : 0
                    border.color: "#FFD7C4"
                }
                Rectangle {
                    visible: pagerButton.roundedEnd !== 0
                    x: pagerButton.roundedEnd < 0 ? parent.width / 2 : 0
                    width: parent.width / 2
                    height: parent.height
                    color: "#FFD7C4"
                }
                KyLabel {
                    id: pagerLabel
                    anchors.centerIn: parent
                    text: pagerButton.label
                    fontPointSize: Math.max(13, 18 * root.r)
                    color: "#E84E1F"
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
                    onExited: MainManager.changeCursor()
                    onClicked: pagerButton.activated()
                }
            }
            PagerButton {
                label: "<"
                roundedEnd: -1
                onActivated: if (root.currentPage > 0) root.currentPage--
            }
            Repeater {
                model: root.nbPages
                PagerButton {
                    label: String(index + 1)
                    current: index === root.currentPage
                    onActivated: root.currentPage = index
                }
            }
            PagerButton {
                label: ">"
                roundedEnd: 1
                onActivated: if (root.currentPage < root.nbPages - 1) root.currentPage++
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#FF8243"
        opacity: 0.4 * styleModal.opacity
        visible: opacity > 0
        MouseArea { anchors.fill: parent; onClicked: root.gameDetailsWindowVisible = false }
    }
    StyleDetailsModal {
        id: styleModal
        objectName: "playlistStyleModal"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 32.16 * root.r
        style: root.currentDetailedGame
        hasBackground: false
        imageFormat: "jpg"
        state: root.gameDetailsWindowVisible ? "visible" : ""
        onClose: root.gameDetailsWindowVisible = false
    }
}
