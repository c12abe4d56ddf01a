import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"

// The left column of a page: the page's fixed lists at the top, the user's own lists below,
// one current entry across both parts.
Rectangle {
    id: root

    property var defaultListModel: null
    property var listModel: null
    property Component listDelegate
    readonly property var currentList: defaultView.currentIndex >= 0 && defaultView.currentItem
                                       ? defaultView.currentItem.listItem
                                       : (customView.currentIndex >= 0 && customView.currentItem ? customView.currentItem.listItem : null)
    readonly property alias defaultView: defaultView
    readonly property alias customView: customView
    readonly property bool hasCustomLists: listModel !== null && customView.count > 0

    signal defaultListSelectionChanged(int index)
    signal customListSelectionChanged(int index)
    signal createList()

    function selectDefaultLine() {
        customView.currentIndex = -1
        if (defaultView.count > 0)
            defaultView.currentIndex = 0
    }
    function selectLastDefaultList() {
        customView.currentIndex = -1
        defaultView.currentIndex = defaultView.count - 1
    }
    function selectFirstCustomList() {
        if (customView.count > 0)
            customView.currentIndex = 0
    }
    function isDefaultList(view) { return view === defaultView }
    function isCustomList(view) { return view === customView }

    implicitWidth: 200
    width: 200
    color: mainWindow.generalBgColor

    function rowCount(view) {
        return view.model && typeof view.model.rowCount === "function" ? view.model.rowCount() : view.count
    }

    // After a removal the part's current row is chosen again by the rules of the menu, once the
    // view has taken the removal in.
    function afterRemoval(view, first, last, wasCurrent, isCustom) {
        view.forceLayout()
        var count = rowCount(view)
        if (last > first) {
            selectDefaultLine()
            return
        }
        if (!wasCurrent)
            return
        if (isCustom && count === 0) {
            selectDefaultLine()
            return
        }
        if (first >= count) {
            view.currentIndex = count - 1
        } else {
            view.currentIndex = first
            if (isCustom)
                customListSelectionChanged(first)
            else
                defaultListSelectionChanged(first)
        }
    }

    Column {
        anchors.fill: parent

        // Each part as high as its entries while the column holds them both; when it does not,
        // the user's own lists keep half of it (or what they need, when less), and a scroll bar
        // shows in whichever part hides entries below its fold.
        ScrollView {
            id: defaultScroll
            objectName: "defaultListScroll"
            width: parent.width
            readonly property real available: root.height - (addButton.visible ? 50 : 0)
            height: Math.min(defaultView.contentHeight,
                             root.hasCustomLists ? Math.max(available / 2, available - 1 - customView.contentHeight)
                                                 : available)
            visible: defaultView.count > 0
            style: KyScrollViewStyle { barsAlwaysShown: true }
            horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

            ListView {
                id: defaultView
                property int removedCurrent: -1
                interactive: false
                clip: true
                currentIndex: -1
                model: root.defaultListModel
                delegate: root.listDelegate
                onCurrentIndexChanged: {
                    if (currentIndex >= 0)
                        customView.currentIndex = -1
                    root.defaultListSelectionChanged(currentIndex)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: mainWindow.generalDarkColor
            visible: defaultView.count > 0 && root.hasCustomLists
        }

        ScrollView {
            id: customScroll
            objectName: "customListScroll"
            width: parent.width
            height: Math.max(0, root.height - (defaultScroll.visible ? defaultScroll.height : 0) - 1
                             - (addButton.visible ? 50 : 0))
            visible: root.listModel !== null
            style: KyScrollViewStyle { barsAlwaysShown: true }
            horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

            ListView {
                id: customView
                clip: true
                currentIndex: -1
                model: root.listModel
                delegate: root.listDelegate
                onCurrentIndexChanged: {
                    if (currentIndex >= 0)
                        defaultView.currentIndex = -1
                    root.customListSelectionChanged(currentIndex)
                }

                MouseArea {
                    anchors.fill: parent
                    z: -1
                    acceptedButtons: Qt.RightButton
                    onClicked: customMenu.popup()
                }
            }
        }

        Item {
            width: parent.width
            height: addButton.visible ? 50 : 0
            Button {
                id: addButton
                anchors.fill: parent
                anchors.margins: 10
                visible: root.hasCustomLists
                text: qsTr("Add list")
                style: KyButtonStyle {}
                onClicked: root.createList()
            }
        }
    }

    Menu {
        id: customMenu
        MenuItem { text: qsTr("Add list"); onTriggered: root.createList() }
    }

    Connections {
        target: root.defaultListModel
        ignoreUnknownSignals: true
        function onRowsInserted(parent, first, last) {
            if (first === last)
                Qt.callLater(function () { defaultView.forceLayout(); defaultView.currentIndex = first })
        }
        function onRowsAboutToBeRemoved(parent, first, last) {
            defaultView.removedCurrent = (defaultView.currentIndex >= first && defaultView.currentIndex <= last) ? 1 : 0
        }
        function onRowsRemoved(parent, first, last) {
            var wasCurrent = defaultView.removedCurrent === 1
            Qt.callLater(root.afterRemoval, defaultView, first, last, wasCurrent, false)
        }
    }
    Connections {
        target: root.listModel
        ignoreUnknownSignals: true
        property bool removedCurrent: false
        function onRowsInserted(parent, first, last) {
            if (first === last)
                Qt.callLater(function () { customView.forceLayout(); customView.currentIndex = first })
        }
        function onRowsAboutToBeRemoved(parent, first, last) {
            removedCurrent = customView.currentIndex >= first && customView.currentIndex <= last
        }
        function onRowsRemoved(parent, first, last) {
            var wasCurrent = removedCurrent
            Qt.callLater(root.afterRemoval, customView, first, last, wasCurrent, true)
        }
    }
}
