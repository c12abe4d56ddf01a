import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "../KyStyles"
import "../Modals/WholeWords.js" as WholeWords
import "Menus.js" as Menus

// The frame of a library page: header, keyboard zone, sortable columns, the list, the info
// window and the busy overlay. The page supplies the pieces and connects the signals.
FocusScope {
    id: root

    // List types, as the lists' records number them.
    readonly property var listType: ({ "None": 0, "Custom": 1, "All": 2, "Official": 3, "Device": 4, "Shared": 5,
                                       "Games": 6, "Trash": 7, "Shop": 8, "Official2": 9 })

    property var currentList: null
    property var currentModel: null
    property Component listHeader
    property Component keyboardZone
    property Component lineDelegate
    property Component listTopInfoItem
    property Menu contextMenu: null
    property Component infoWindowContent
    property bool infoWindowOpened: false
    readonly property alias playlistsView: listView
    property ListModel headerModel: ListModel {}
    // Widths a page asks for some columns, by sort role, above their minimum widths: a column
    // whose values are a known set of names is as wide as the longest one.
    property var columnWidths: ({})
    readonly property alias headerRepeater: headerRepeater
    readonly property alias headerItem: headerLoader.item
    readonly property alias keyboardItem: keyboardLoader.item
    property bool listEnabled: true
    property bool busy: false
    property string busyText: qsTr("Please wait...")

    readonly property int currentListType: currentList && currentList.type !== undefined ? currentList.type : listType.None
    // The sort follows the list's kind until the user picks a column.
    property bool userSorted: false
    property string userSortRole: "display"
    property int sortOrder: Qt.AscendingOrder
    readonly property string sortRole: userSorted ? userSortRole : defaultSortRole(currentListType)

    // Counts the changes of the model's selection. A row asks the model whether it is selected
    // (rowSelected), again at each change: reading the whole selection into every row made a
    // select-all of a large library quadratic.
    property int selectionRevision: 0
    function rowSelected(row) {
        return selectionRevision >= 0 && currentModel !== null && currentModel !== undefined
                && currentModel.isSelected(row)
    }

    signal deleteLines(var lines)
    signal dropped(var drop)
    signal selectionChanged()
    signal exportSelection()
    signal focusSearchBar()

    function defaultSortRole(type) {
        switch (type) {
        case listType.Device: return "indexInDevice"
        case listType.Official: return "id"
        case listType.Games: return "associatedGameId"
        default: return "display"
        }
    }

    function headerShown(onlyForList) {
        if (onlyForList === listType.None)
            return true
        if (onlyForList === listType.Official)
            return currentListType === listType.Official || currentListType === listType.Official2
        return currentListType === onlyForList
    }

    function columnWidth(header) {
        var asked = columnWidths[header.sortRole]
        return asked !== undefined ? Math.max(header.minWidth, asked) : header.minWidth
    }

    // The least width of the rows: the icon, every shown column (a filling one at its least) and
    // the vertical scroll bar's room. A narrower list scrolls sideways to its last columns.
    readonly property real rowsMinimumWidth: {
        var total = 30
        for (var i = 0; i < headerModel.count; ++i) {
            var h = headerModel.get(i)
            if (headerShown(h.onlyForList))
                total += h.fillWidth ? h.minWidth : columnWidth(h)
        }
        return total + 1
    }

    function headerClicked(index) {
        var header = headerModel.get(index)
        if (header.sortRole === sortRole)
            headerModel.setProperty(index, "sortOrder", header.sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder)
        header = headerModel.get(index)
        userSortRole = header.sortRole
        userSorted = true
        sortOrder = header.sortOrder
    }

    function sortList() {
        if (!currentModel || typeof currentModel.sortByRole !== "function")
            return
        currentModel.sortByRole(sortRole, sortOrder)
        listView.positionViewAtBeginning()
    }

    function openInfoWindow() {
        if (!infoWindow.visible) {
            // Its content first, so that the window opens at its own size, placed over the page.
            infoWindowOpened = true
            infoWindow.placeOver(root.Window.window)
        }
        infoWindow.show()
        infoWindow.raise()
        // Its keys, Enter and Escape among them, go to it from the start.
        infoWindow.requestActivate()
        infoWindowOpened = true
    }
    function closeInfoWindow() {
        infoWindow.close()
        infoWindowOpened = false
    }
    // The program closes while the info window is open: its content asks about the changes it
    // holds, then the window closes and `then` runs; nothing when the user keeps editing.
    function closeInfoWindowToQuit(then) {
        const content = infoWindow.content
        const closeThen = function () {
            root.closeInfoWindow()
            then()
        }
        if (infoWindow.visible && content && typeof content.closeToQuit === "function")
            content.closeToQuit(closeThen)
        else
            closeThen()
    }

    onSortRoleChanged: sortList()
    onSortOrderChanged: sortList()
    onCurrentModelChanged: sortList()
    onCurrentListChanged: sortList()

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible && root.enabled
        context: Qt.WindowShortcut
        onActivated: root.focusSearchBar()
    }

    Item {
        id: page
        anchors.fill: parent
        visible: busyOverlay.opacity < 1

        Rectangle {
            anchors.fill: parent
            color: mainWindow.generalBgColor
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Loader {
                id: headerLoader
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                sourceComponent: root.listHeader
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: topInfo.implicitHeight + 20 + 1
                visible: root.listTopInfoItem !== null
                color: "#f5f5f5"
                Loader {
                    id: topInfo
                    anchors.fill: parent
                    anchors.margins: 10
                    anchors.bottomMargin: 11
                    sourceComponent: root.listTopInfoItem
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: mainWindow.generalSeparatorLightColor
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                // The keys of a list that cannot be used are faint and take no click or drop,
                // as its rows are greyed.
                Loader {
                    id: keyboardLoader
                    objectName: "keyboardZone"
                    Layout.fillHeight: true
                    Layout.preferredWidth: item && item.visible ? item.implicitWidth : 0
                    enabled: root.listEnabled
                    opacity: root.listEnabled ? 1 : 0.5
                    sourceComponent: root.keyboardZone
                }
                Rectangle {
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    visible: keyboardLoader.item !== null && keyboardLoader.item.visible
                    color: mainWindow.generalSeparatorColor
                }

                ColumnLayout {
                    id: listColumn
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0
                    enabled: root.listEnabled

                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 24
                        // The headers follow the rows when they scroll sideways.
                        clip: true
                        Row {
                            id: headerRow
                            x: 30 - listView.contentX
                            y: 2
                            width: listView.rowsWidth - 30
                            height: parent.height - 4
                            Rectangle { width: 1; height: parent.height; color: mainWindow.generalSeparatorLightColor }
                            Repeater {
                                id: headerRepeater
                                model: root.headerModel
                                ListMenuHeaderItem {
                                    readonly property real fillShare: {
                                        var fixed = 0
                                        var fills = 0
                                        for (var i = 0; i < root.headerModel.count; ++i) {
                                            var h = root.headerModel.get(i)
                                            if (!root.headerShown(h.onlyForList))
                                                continue
                                            if (h.fillWidth)
                                                fills += 1
                                            else
                                                fixed += root.columnWidth(h)
                                        }
                                        return fills > 0 ? Math.max(0, (headerRow.width - 1 - fixed) / fills) : 0
                                    }
                                    visible: root.headerShown(model.onlyForList)
                                    width: visible ? (model.fillWidth ? Math.max(model.minWidth, fillShare)
                                                                      : root.columnWidth(model)) : 0
                                    height: headerRow.height
                                    name: qsTranslate("ListMenu", model.name)
                                    usable: root.listEnabled
                                    sortArrowVisible: model.sortRole === root.sortRole
                                    currentSortOrder: root.sortOrder
                                    onClicked: root.headerClicked(index)
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: mainWindow.generalSeparatorLightColor
                    }

                    ScrollView {
                        id: scroll
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        verticalScrollBarPolicy: Qt.ScrollBarAlwaysOn
                        horizontalScrollBarPolicy: Qt.ScrollBarAsNeeded
                        style: KyScrollViewStyle { transientScrollBars: false }

                        ListView {
                            id: listView
                            property int lastClickedRow: -1
                            // As wide as the list, or as its columns need when they need more.
                            readonly property real rowsWidth: Math.max(width, root.rowsMinimumWidth)
                            // Read by the rows, which are greyed while the list cannot be used.
                            readonly property bool usable: root.listEnabled

                            signal renameLine(int lineIndex)
                            signal showContextMenu(int lineIndex)

                            // F2 opens the row's rename field, as its menu's "Rename" does.
                            onRenameLine: {
                                positionViewAtIndex(lineIndex, ListView.Contain)
                                var row = itemAtIndex(lineIndex)
                                if (row && typeof row.rename === "function")
                                    row.rename()
                            }

                            function rowClicked(index) {
                                lastClickedRow = index
                                forceActiveFocus()
                                positionViewAtIndex(index, ListView.Contain)
                            }

                            // The row the keyboard works from: the last clicked row while selected,
                            // else the nearest selected row above it, then below it.
                            function referenceRow() {
                                var model = root.currentModel
                                if (!model || lastClickedRow < 0)
                                    return -1
                                if (model.isSelected(lastClickedRow))
                                    return lastClickedRow
                                for (var i = lastClickedRow - 1; i >= 0; --i)
                                    if (model.isSelected(i))
                                        return i
                                for (i = lastClickedRow + 1; i < count; ++i)
                                    if (model.isSelected(i))
                                        return i
                                return -1
                            }

                            function selectRow(row) {
                                root.currentModel.select(row)
                                lastClickedRow = row
                                positionViewAtIndex(row, ListView.Contain)
                            }

                            model: root.currentModel
                            delegate: root.lineDelegate
                            contentWidth: rowsWidth
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            keyNavigationEnabled: false

                            // The rows one page of the list shows, less one kept in sight across a turn.
                            function rowsPerPage() {
                                if (count === 0 || contentHeight <= 0)
                                    return 1
                                return Math.max(1, Math.floor(height / (contentHeight / count)) - 1)
                            }

                            Keys.onPressed: {
                                var ref = referenceRow()
                                if (event.key === Qt.Key_Up) {
                                    if (ref > 0)
                                        selectRow(ref - 1)
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Down) {
                                    if (ref >= 0 && ref < count - 1)
                                        selectRow(ref + 1)
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                                    if (count > 0)
                                        selectRow(event.key === Qt.Key_Home ? 0 : count - 1)
                                    event.accepted = true
                                } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                                    // From the top or the bottom when no row is selected yet.
                                    if (count > 0) {
                                        var page = rowsPerPage()
                                        var target = event.key === Qt.Key_PageDown
                                                ? (ref < 0 ? page - 1 : ref + page)
                                                : (ref < 0 ? count - page : ref - page)
                                        selectRow(Math.max(0, Math.min(count - 1, target)))
                                    }
                                    event.accepted = true
                                } else if (event.key === Qt.Key_F2) {
                                    if (ref >= 0) {
                                        root.currentModel.select(ref)
                                        renameLine(ref)
                                    }
                                    event.accepted = true
                                } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                                    if (root.currentModel)
                                        root.currentModel.selectAllValid()
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Delete
                                           || (event.key === Qt.Key_Backspace && (event.modifiers & Qt.ControlModifier))) {
                                    if (root.currentModel)
                                        root.deleteLines(root.currentModel.selection)
                                    event.accepted = true
                                }
                            }

                            MouseArea {
                                anchors.fill: parent
                                z: -1
                                acceptedButtons: Qt.RightButton
                                onClicked: Menus.popup(root.contextMenu)
                            }
                            DropArea {
                                anchors.fill: parent
                                z: -1
                                onDropped: root.dropped(drop)
                            }
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: root.currentModel
        ignoreUnknownSignals: true
        function onSelectionChanged() {
            ++root.selectionRevision
            root.selectionChanged()
        }
    }

    // While busy the page is seen blurred behind a message, as it was when it became busy; the
    // blur fades in over the sharp page.
    PageBlur {
        anchors.fill: page
        source: page
        live: false
        opacity: busyOverlay.opacity
        visible: busyOverlay.opacity > 0
    }
    Item {
        id: busyOverlay
        objectName: "busyCover"
        anchors.fill: parent
        opacity: root.busy ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InQuad } }
        MouseArea { anchors.fill: parent; hoverEnabled: true }
        Rectangle {
            anchors.centerIn: parent
            width: 350
            height: 100
            color: mainWindow.generalBgColor
            border.width: 1
            border.color: mainWindow.generalDarkColor
            KyLabel {
                objectName: "busyText"
                anchors.fill: parent
                anchors.margins: 10
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                // The box is narrow: a word such as "va-rezes" is never broken at its hyphen.
                text: WholeWords.keep(root.busyText)
            }
        }
    }

    // Not modal to the window system: a window blocked by a modal one never hears of its own
    // close, and closing the program while this is open would do nothing at all. The main window
    // keeps its page out of reach meanwhile itself (MainWindow's editorOpen), and asks this
    // window about its changes when it is closed (closeToQuit).
    Window {
        id: infoWindow
        readonly property var content: infoLoader.item
        // What the screen it opens on holds, less room for the window's frame: no part of the
        // window, its buttons least of all, lies off screen.
        readonly property int fitWidth: Math.min(Screen.width, Screen.desktopAvailableWidth) - 20
        readonly property int fitHeight: Math.min(Screen.height, Screen.desktopAvailableHeight) - 40

        // Centred over `window`, within the screen.
        function placeOver(window) {
            if (!window)
                return
            var left = Screen.virtualX
            var top = Screen.virtualY
            x = Math.max(left, Math.min(window.x + (window.width - width) / 2, left + fitWidth - width))
            y = Math.max(top, Math.min(window.y + (window.height - height) / 2, top + fitHeight - height))
        }

        transientParent: root.Window.window
        width: Math.min(fitWidth, content ? Math.max(content.menuWidth, content.menuMinimumWidth) : 1000)
        height: Math.min(fitHeight, content ? Math.max(content.menuHeight, content.menuMinimumHeight) : 550)
        minimumWidth: Math.min(fitWidth, content ? content.menuMinimumWidth : 1000)
        minimumHeight: Math.min(fitHeight, content ? content.menuMinimumHeight : 550)
        color: mainWindow.generalBgColor
        onVisibleChanged: if (!visible) root.infoWindowOpened = false
        Loader {
            id: infoLoader
            anchors.fill: parent
            active: root.infoWindowOpened
            sourceComponent: root.infoWindowContent
            // The window's keys (Enter, Escape) reach its content.
            focus: true
            onLoaded: item.focus = true
        }
        Connections {
            target: infoLoader.item
            ignoreUnknownSignals: true
            function onClose() { root.closeInfoWindow() }
        }
    }
}
