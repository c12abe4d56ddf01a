import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Keyboards"
import "../Keyboards/SlotPaging.js" as Paging

// A library page (ze-vorods or ky-musics) built on the list frame.
ListMenu {
    id: root

    property string objectLabel
    property color menuColor: mainWindow.generalDarkColor
    property url itemImg
    property bool music: false
    property int maxTitleLength: 32
    property Action importAction: null
    property Action exportAction: null
    // A row opened (double click, "More informations") or its "Update" entry; the row object.
    signal openRow(var row)
    signal updateRow(var row)
    // When the window's import and export entries apply; a page narrows them to its own lists and rows.
    property bool importAllowed: true
    property bool exportAllowed: firstSelected(null) !== null
    readonly property int deviceType: currentList && currentListType === listType.Device && currentList.deviceType !== undefined
                                      ? currentList.deviceType : 0
    // A page's header shows its "Create a %1" button (with the object label) when it offers one.
    property bool createButtonShown: false

    // What both pages read of the selected list's state: an instrument's list is usable while
    // its instrument is connected, and covered while it is busy; the Games list is covered
    // while the va-rezes are checked or downloaded.
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null
    readonly property bool deviceBusy: currentListType === listType.Device && currentList.deviceBusy === true
    readonly property bool deviceConnected: currentListType === listType.Device && currentList.deviceConnected === true
    readonly property bool gamesChecking: currentListType === listType.Games && worldManager !== null
                                          && worldManager.isCheckingUpdates === true
    readonly property bool gamesDownloading: currentListType === listType.Games && worldManager !== null
                                             && worldManager.isDownloadingUpdates === true
    // An instrument's list before the instrument is read: its rows come once it is (the model
    // shows none meanwhile), and the cover says so with the page's text.
    readonly property bool contentReading: deviceConnected && currentModel !== null && currentModel !== undefined
                                           && currentModel.contentRead === false
    property string readingText
    // A page's own update run over some of its lists, with the texts its cover shows.
    property bool ownChecking: false
    property bool ownDownloading: false
    property string ownCheckingText
    property string ownDownloadingText

    // The text above the list and, when the page adds some, what follows it.
    property string infoText
    property Component infoExtra: null
    property bool infoExtraShown: false

    // A library list's name as the information texts quote it.
    function quoted(name) {
        return "\u201C" + name + "\u201D"
    }

    // The first shown row of the selection that `rule` accepts (any, without a rule), or null. The
    // rows are read one by one until one fits: a binding that reads them at each change of the
    // selection stays as quick for tens of thousands of selected rows as for one.
    function firstSelected(rule) {
        if (!currentModel || typeof currentModel.selectedItemAt !== "function")
            return null
        for (var i = 0; i < currentModel.selectionSize; ++i) {
            var row = currentModel.selectedItemAt(i)
            if (row && (!rule || rule(row)))
                return row
        }
        return null
    }

    // Whether a selected row may be exported: a whole item of no va-reze, which the page may
    // narrow further (extraRule(row) also true).
    function selectionHasExportable(extraRule) {
        return firstSelected(function (row) {
            return row.isNull !== true && row.isValid === true && row.isCompatible === true && row.isEmpty !== true
                    && !(row.associatedGameId > 0) && (!extraRule || extraRule(row))
        }) !== null
    }

    // A click on a row: on an S the keyboard turns to the page that holds the row's slot.
    function followRow(index) {
        playlistsView.rowClicked(index)
        if (deviceType === Paging.TypeS && keyboardItem)
            keyboardItem.page = Math.floor(index / Paging.pageSize(Paging.TypeS, music))
    }

    // A click on an instrument's key selects the row of its slot, as a click on the row would.
    function selectSlot(slot, button, modifiers) {
        if (!currentModel || typeof currentModel.mapRowFromSource !== "function")
            return
        var row = currentModel.mapRowFromSource(slot)
        if (row < 0)
            return
        // The keys show the slots in their own order: a range of keys is a range of slots.
        if (modifiers & Qt.ShiftModifier)
            typeof currentModel.selectContinuousNoProxy === "function" ? currentModel.selectContinuousNoProxy(row)
                                                                      : currentModel.selectContinuous(row)
        else if (modifiers & Qt.ControlModifier)
            currentModel.isSelected(row) ? currentModel.removeFromSelection(row) : currentModel.addToSelection(row)
        else if (button !== Qt.RightButton || !currentModel.isSelected(row))
            currentModel.select(row)
        if (button === Qt.RightButton)
            openRowMenu(row)
    }

    // A right click on a key opens the menu of its slot's row, as a right click on the row does.
    function openRowMenu(row) {
        playlistsView.rowClicked(row)
        var line = playlistsView.itemAtIndex(row)
        if (line && typeof line.popupMenu === "function")
            line.popupMenu()
    }

    signal createClicked()

    busy: contentReading || deviceBusy || gamesChecking || gamesDownloading || ownChecking || ownDownloading
    busyText: {
        var wait = qsTr("Please wait...")
        var doNotUnplug = qsTr("Do not unplug your di-radud!")
        if (contentReading)
            return readingText + "\n" + (deviceBusy ? wait + "\n" + doNotUnplug : wait)
        if (deviceBusy)
            return wait + "\n" + doNotUnplug
        if (ownChecking)
            return ownCheckingText + "\n" + wait
        if (ownDownloading)
            return ownDownloadingText + "\n" + wait
        if (gamesChecking)
            return qsTr("We are checking for new updates for the va-reze.") + "\n" + wait
        if (gamesDownloading)
            return qsTr("We are downloading new updates for the va-reze!") + "\n" + wait
        return wait
    }
    listTopInfoItem: infoText !== "" || infoExtraShown ? infoComponent : null

    Component {
        id: infoComponent
        Column {
            spacing: 6
            KyLabel {
                objectName: "listInfoText"
                width: parent.width
                wrapMode: Text.WordWrap
                visible: text !== ""
                text: root.infoText
            }
            Loader {
                width: parent.width
                active: root.infoExtraShown
                sourceComponent: root.infoExtra
            }
        }
    }

    Binding {
        target: root.exportAction
        property: "enabled"
        value: root.visible && root.currentList !== null && root.exportAllowed
        when: root.exportAction !== null
    }
    Binding {
        target: root.importAction
        property: "enabled"
        value: root.visible && root.importAllowed
        when: root.importAction !== null
    }
    Connections {
        target: root.exportAction
        function onTriggered() { if (root.visible) root.exportSelection() }
    }

    onFocusSearchBar: if (headerItem) headerItem.focusSearchBar()

    headerModel: ListModel {
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Slot"); minWidth: 110; fillWidth: false; sortRole: "indexInDevice"; sortOrder: 0; onlyForList: 4 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Name"); minWidth: 200; fillWidth: true; sortRole: "display"; sortOrder: 0; onlyForList: 0 }
    }

    // The list's name and how many rows it shows.
    listHeader: ListHeader {
        objectName: "listHeader"
        text: root.currentList && root.currentList.displayString !== undefined
              ? root.currentList.displayString + " (" + (root.currentModel ? root.currentModel.rows : 0) + ")"
              : qsTr("No list selected")
        kyObjectName: root.objectLabel
        menuColor: root.menuColor
        currentList: root.currentList
        additionalItems: Button {
            objectName: "createButton"
            visible: root.createButtonShown
            text: qsTr("Create a %1").arg(root.objectLabel)
            onClicked: root.createClicked()
        }
        onSearch: if (root.currentModel && typeof root.currentModel.setFilteringString === "function") root.currentModel.setFilteringString(str)
    }

    keyboardZone: SlotKeyboards {
        visible: root.deviceType !== 0
        deviceType: root.deviceType
        music: root.music
        currentList: root.currentList
    }

    lineDelegate: ListMenuLineDelegate {
        listModel: model
        index: model.index
        currentList: root.currentList
        isSelected: root.rowSelected(model.index)
        headerRepeater: root.headerRepeater
        nameFieldHeaderId: 1
        beforeNameFieldsModel: [{ "headerId": 0, "displayRole": "indexInDevice" }]
        maxTitleLength: root.maxTitleLength
        onDraggedParent: root
        contextMenuTitle: root.objectLabel
        iconItem: Component {
            Icon {
                anchors.fill: parent
                anchors.margins: 6
                imgSrc: root.itemImg
                color: parent ? parent.iconColor : mainWindow.generalDarkColor
            }
        }
        onSelect: root.currentModel.select(model.index)
        onAddToSelection: root.currentModel.addToSelection(model.index)
        onRemoveFromSelection: root.currentModel.removeFromSelection(model.index)
        onSelectContinuous: root.currentModel.selectContinuous(model.index)
        onRowClicked: root.followRow(model.index)
        onDeleteLine: root.deleteLines(root.currentModel.selection)
        onOpenLineDetails: if (listItem) root.openRow(listItem)
        onUpdate: if (listItem) root.updateRow(listItem)
    }
}
