import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../Keyboards"
import "SoundDrops.js" as Drops

// The ze-vorod page: the sounds of the current list, with the instrument's keyboards for an
// instrument's list.
LibraryPage {
    id: root
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    // Reads the list's own type: currentListType may still hold the previous list's type while
    // the page switches lists, and a non-instrument list has no serial number to read.
    readonly property string serialNumber: currentList && currentList.type === listType.Device
                                           && currentList.deviceSerialNumber !== undefined
                                           ? currentList.deviceSerialNumber : ""
    readonly property var deviceModel: soundManager && serialNumber !== ""
                                       ? soundManager.getDeviceSoundModelForQML(serialNumber) : null

    objectLabel: qsTr("ze-vorod")
    menuColor: mainWindow.soundColor
    itemImg: mainWindow.soundImg
    music: false
    currentModel: {
        if (currentListType === listType.Device)
            return soundManager ? soundManager.getDeviceSoundProxyModelForQML(serialNumber) : null
        if (currentListType === listType.Games)
            return typeof GameSoundModel !== "undefined" ? GameSoundModel : null
        return typeof SoundModel !== "undefined" ? SoundModel : null
    }
    maxTitleLength: typeof SOUND_NAME_SIZE !== "undefined" ? SOUND_NAME_SIZE : 32
    importAction: mainWindow.importSoundAction
    // The edition sound's window, and the creation of a ze-vorod in the current list.
    infoWindowContent: Component { SoundEditMenu {} }
    createButtonShown: currentList !== null && currentListType !== listType.Device && currentListType !== listType.Official
                       && currentListType !== listType.Official2 && currentListType !== listType.Games
    onCreateClicked: if (soundManager && currentList) soundManager.addNewSoundToList(currentList)
    exportAction: mainWindow.exportSoundAction

    readonly property bool isOfficialList: currentListType === listType.Official || currentListType === listType.Official2
    readonly property var shownSourceModel: {
        if (currentListType === listType.Device)
            return deviceModel
        return soundManager && currentList ? soundManager.getModelFromListForQML(currentList) : null
    }
    readonly property bool hasUpdates: shownSourceModel !== null && shownSourceModel.nbUpdatesAvailable > 0

    ownChecking: isOfficialList && soundManager !== null && soundManager.isCheckingUpdates === true
    ownDownloading: isOfficialList && soundManager !== null && soundManager.isDownloadingUpdates === true
    readingText: qsTr("Reading the ze-vorods of your di-radud...")
    ownCheckingText: qsTr("We are checking for new updates for the velto ze-vorods.")
    ownDownloadingText: qsTr("We are downloading new updates for the velto ze-vorods!")
    listEnabled: currentList !== null && !busy && (currentListType !== listType.Device || deviceConnected)
    importAllowed: currentListType === listType.All || currentListType === listType.Custom || currentListType === listType.Device
    // The window's export entry: at least one selected row is the user's own, whole ze-vorod.
    exportAllowed: selectionHasExportable(function (row) { return row.userID !== 1 })

    // The category column holds its longest name whole, in the interface's language ("Synth
    // percussions", "Percussions électroniques"): a row's label keeps 10 pixels on both sides.
    columnWidths: ({ "category": categoryWidth() + 21 })
    function categoryWidth() {
        if (!soundManager || typeof soundManager.getCategoryNamesFromTypeForQML !== "function")
            return 0
        var widest = 0
        // Every type's categories, with the system's and the unknown one (type -1).
        for (var type = -1; type <= 2; ++type) {
            var names = soundManager.getCategoryNamesFromTypeForQML(type)
            for (var i = 0; i < names.length; ++i)
                widest = Math.max(widest, cellMetrics.advanceWidth(names[i]))
        }
        return Math.ceil(widest)
    }
    FontMetrics { id: cellMetrics; font: cellFont.font }
    KyLabel { id: cellFont; visible: false }

    headerModel: ListModel {
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "n°"); minWidth: 50; fillWidth: false; sortRole: "indexInDevice"; sortOrder: 0; onlyForList: 4 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Slot S"); minWidth: 60; fillWidth: false; sortRole: "defaultSlotS"; sortOrder: 0; onlyForList: 3 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Slot L"); minWidth: 60; fillWidth: false; sortRole: "defaultSlotL"; sortOrder: 0; onlyForList: 3 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Name"); minWidth: 140; fillWidth: true; sortRole: "display"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Type"); minWidth: 100; fillWidth: false; sortRole: "instrTypeStr"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Category"); minWidth: 90; fillWidth: false; sortRole: "category"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Size"); minWidth: 80; fillWidth: false; sortRole: "size"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "va-reze"); minWidth: 120; fillWidth: false; sortRole: "associatedGameId"; sortOrder: 0; onlyForList: 6 }
    }

    lineDelegate: SoundLineDelegate {
        page: root
        listModel: model
        index: model.index
        currentList: root.currentList
        isSelected: root.rowSelected(model.index)
        headerRepeater: root.headerRepeater
        maxTitleLength: root.maxTitleLength
        onDraggedParent: root
        contextMenuTitle: root.objectLabel
        onSelect: root.currentModel.select(model.index)
        onAddToSelection: root.currentModel.addToSelection(model.index)
        onRemoveFromSelection: root.currentModel.removeFromSelection(model.index)
        onSelectContinuous: root.currentModel.selectContinuous(model.index)
        onRowClicked: root.followRow(model.index)
        onDeleteLine: root.deleteLines(root.currentModel.selection)
        onOpenLineDetails: if (listItem) root.openRow(listItem)
        onUpdate: if (listItem) root.updateRow(listItem)
    }

    infoText: {
        if (isOfficialList)
            return qsTr("Here is the list of the official velto ze-vorods. If you remove an official velto ze-vorod from your di-radud, and you want to put it back, you can find it here.")
        if (currentListType === listType.Shared)
            return qsTr("Here is the list of the ze-vorods you donwloaded from the ky-community menu. They also appear in ")
                    + quoted(qsTr("My ze-vorods")) + qsTr(", so you can safely remove them from this list when you want to.")
        if (currentListType === listType.Games)
            return qsTr("Here is the list of the ze-vorods you won with the va-reze. You can't edit them from here, but you can load them in your di-radud. You can also duplicate them: they will be available and editable in ")
                    + quoted(qsTr("My ze-vorods")) + qsTr(".")
        return ""
    }
    // The legend of the update marks, on the official lists and on an instrument's list.
    infoExtraShown: hasUpdates && (isOfficialList || currentListType === listType.Device)
    infoExtra: Column {
        spacing: 6
        Row {
            spacing: 6
            visible: root.isOfficialList
            KyLabel { text: qsTr("new"); color: "red"; font.bold: true }
            KyLabel { text: qsTr("This new ze-vorod has been created by velto, drop it into your di-radud!") }
        }
        Row {
            spacing: 6
            visible: root.isOfficialList
            KyLabel { text: qsTr("updated"); color: "red"; font.bold: true }
            KyLabel { text: qsTr("This ze-vorod has been improved, update it on your di-radud!") }
        }
        Row {
            spacing: 6
            visible: root.currentListType === root.listType.Device
            Rectangle { width: 8; height: 8; radius: 4; color: "red"; anchors.verticalCenter: parent.verticalCenter }
            KyLabel { text: qsTr("This ze-vorod can be updated, double-click on it to replace it with the latest version!") }
        }
    }

    contextMenu: Menu {
        MenuItem {
            text: qsTr("Import ze-vorods from files...")
            visible: root.importAction !== null && root.importAction.enabled
            onTriggered: if (root.soundManager && root.currentList) root.soundManager.importSounds(root.currentList)
        }
    }

    // Keys of one instrument: a drop on a key moves, sends or imports onto that slot. Files go
    // to the import whatever they are: it takes the ze-vorod files and tells when there are none.
    function dropOnSlot(slot, drop) {
        if (!soundManager || serialNumber === "" || slot < 0)
            return
        var files = Drops.allUrls(drop)
        if (files.length > 0) {
            soundManager.addSoundsToListFromUrls(files, currentList, slot)
            return
        }
        var keySlot = Drops.draggedKeySlot(drop)
        if (keySlot >= 0) {
            if (keySlot !== slot)
                soundManager.moveSoundInDevice(keySlot, slot, serialNumber)
            return
        }
        var row = Drops.draggedRow(drop)
        if (row && row.isOnDevice && row.deviceSerialNumber === serialNumber) {
            soundManager.moveSoundInDevice(row.indexInDevice, slot, serialNumber)
            return
        }
        if (row && !row.isInList(currentList))
            soundManager.addSoundsToList([row], currentList, slot)
    }

    // An updatable row is offered its update first; any other opens in the info window.
    function openSound(row) {
        if (!soundManager || !row)
            return
        if (row.isUpdatable && typeof soundManager.askApplyVeltoKySoundUpdate === "function") {
            soundManager.askApplyVeltoKySoundUpdate(row)
            return
        }
        soundManager.startEditSound(row)
        openInfoWindow()
    }

    keyboardZone: SlotKeyboards {
        objectName: "soundKeyboards"
        visible: root.deviceType !== 0
        deviceType: root.deviceType
        music: false
        currentList: root.currentList
        slotRows: root.deviceModel
        onSlotClicked: root.selectSlot(slot, button, modifiers)
        onSlotDropped: root.dropOnSlot(slot, drop)
        onSlotDoubleClicked: if (root.soundManager) root.openSound(root.soundManager.getSoundFromIndexInDeviceForQML(slot, root.serialNumber))
    }

    onDropped: {
        var files = Drops.soundFiles(drop)
        if (files.length > 0 && soundManager && currentList)
            soundManager.addSoundsToListFromUrls(files, currentList)
    }
    onOpenRow: openSound(row)
    onUpdateRow: if (soundManager) soundManager.applyVeltoKySoundUpdate(row)
    onExportSelection: if (soundManager && currentList) soundManager.exportSounds(currentModel.selection, currentList)
    onDeleteLines: {
        if (!soundManager || !currentList)
            return
        switch (currentListType) {
        case listType.Device:
        case listType.Custom:
        case listType.Shared:
            if (typeof soundManager.removeSoundsFromList === "function")
                soundManager.removeSoundsFromList(lines, currentList)
            break
        case listType.All:
            soundManager.deleteSounds(lines)
            break
        }
    }
    Connections {
        target: root.soundManager
        ignoreUnknownSignals: true
        function onOpenInfoWindow() { root.openInfoWindow() }
    }
    Connections {
        target: root.importAction
        function onTriggered() { if (root.visible && root.soundManager && root.currentList) root.soundManager.importSounds(root.currentList) }
    }
}
