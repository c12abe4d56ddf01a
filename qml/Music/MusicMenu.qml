import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../Keyboards"
import "MusicDrops.js" as MusicDrops

// The ky-music page: the musics of the current list, with the instrument's keyboard of music
// slots for an instrument's list, and the info window of the music opened.
LibraryPage {
    id: root
    readonly property var musicManager: typeof MusicManager !== "undefined" ? MusicManager : null
    // Reads the list's own type: currentListType may still hold the previous list's type while
    // the page switches lists, and a non-instrument list has no serial number to read.
    readonly property string serialNumber: currentList && currentList.type === listType.Device
                                           && currentList.deviceSerialNumber !== undefined
                                           ? currentList.deviceSerialNumber : ""
    readonly property var deviceModel: musicManager && serialNumber !== ""
                                       ? musicManager.getKyZidurMusicModel(serialNumber) : null
    readonly property var editionMusic: musicManager ? musicManager.editionMusic : null

    objectLabel: qsTr("ky-music")
    readingText: qsTr("Reading the ky-musics of your di-radud...")
    menuColor: mainWindow.musicColor
    itemImg: mainWindow.musicImg
    music: true
    currentModel: {
        if (currentListType === listType.Device)
            return musicManager ? musicManager.getKyZidurMusicProxyModel(serialNumber) : null
        if (currentListType === listType.Games)
            return typeof GameMusicModel !== "undefined" ? GameMusicModel : null
        return typeof MusicModel !== "undefined" ? MusicModel : null
    }
    maxTitleLength: typeof MUSIC_SONG_NAME_SIZE !== "undefined" ? MUSIC_SONG_NAME_SIZE : 32
    importAction: mainWindow.importMusicAction
    importAllowed: currentList !== null && (currentListType === listType.All || currentListType === listType.Custom
                                            || (currentListType === listType.Device && deviceConnected))
    exportAction: mainWindow.exportMusicAction
    // The window's export entry: at least one selected row is a whole ky-music of no va-reze.
    exportAllowed: selectionHasExportable(null)
    // An instrument's list is used while its instrument is connected and free; the Games list
    // stays usable under its cover.
    listEnabled: currentList !== null && (currentListType !== listType.Device || (deviceConnected && !deviceBusy && !contentReading))
    infoText: {
        if (currentListType === listType.Shared)
            return qsTr("Here is the list of the ky-musics you donwloaded from the ky-community menu. They also appear in ")
                    + quoted(qsTranslate("MusicManager", "My ky-musics")) + qsTr(", so you can safely remove them from this list when you want to.")
        if (currentListType === listType.Games)
            return qsTr("Here is the list of the ky-musics you won with the va-reze. You can't edit them from here, but you can load them in your di-radud. You can also duplicate them: they will be available and editable in ")
                    + quoted(qsTranslate("MusicManager", "My ky-musics")) + qsTr(".")
        return ""
    }

    headerModel: ListModel {
        ListElement { name: QT_TRANSLATE_NOOP("MusicMenu", "n°"); minWidth: 50; fillWidth: false; sortRole: "indexInDevice"; sortOrder: 0; onlyForList: 4 }
        ListElement { name: QT_TRANSLATE_NOOP("MusicMenu", "Name"); minWidth: 300; fillWidth: true; sortRole: "display"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("MusicMenu", "Size"); minWidth: 70; fillWidth: false; sortRole: "size"; sortOrder: 0; onlyForList: 0 }
        ListElement { name: QT_TRANSLATE_NOOP("MusicMenu", "va-reze"); minWidth: 120; fillWidth: false; sortRole: "associatedGameId"; sortOrder: 0; onlyForList: 6 }
    }

    // Opens a row in the info window: the manager loads a copy of its music first.
    function openMusic(row) {
        if (!musicManager || !row)
            return
        openInfoWindow()
        musicManager.startEditMusic(row)
    }

    keyboardZone: SlotKeyboards {
        objectName: "musicKeyboard"
        visible: root.deviceType !== 0
        deviceType: root.deviceType
        music: true
        currentList: root.currentList
        slotRows: root.deviceModel
        onSlotClicked: root.selectSlot(slot, button, modifiers)
        onSlotDropped: MusicDrops.dropOnSlot(slot, drop, root.currentList, root.musicManager)
        onSlotDoubleClicked: {
            var row = root.musicManager ? root.musicManager.getMusicFromIndexInDeviceForQML(slot, root.serialNumber) : null
            if (row && row.isValid)
                root.openMusic(row)
        }
    }

    lineDelegate: MusicLineDelegate {
        page: root
        listModel: model
        index: model.index
        currentList: root.currentList
        isSelected: root.rowSelected(model.index)
        headerRepeater: root.headerRepeater
        onDraggedParent: root
        onSelect: root.currentModel.select(model.index)
        onAddToSelection: root.currentModel.addToSelection(model.index)
        onRemoveFromSelection: root.currentModel.removeFromSelection(model.index)
        onSelectContinuous: root.currentModel.selectContinuous(model.index)
        onRowClicked: root.followRow(model.index)
        onDeleteLine: root.deleteLines(root.currentModel.selection)
        onOpenLineDetails: root.openMusic(listItem)
    }

    infoWindowContent: MusicEditMenu {
        id: musicEditMenu
        music: root.editionMusic
        applyChanges: function () { return root.musicManager ? root.musicManager.saveEditionMusic() : false }
        saving: root.musicManager ? root.musicManager.editionSaving === true : false
        hasUnsavedChanges: function () { return root.musicManager ? root.musicManager.editionHasChanges() : false }
        askAboutChanges: function () { return root.musicManager ? root.musicManager.askAboutEditionChanges() : 2 }

        Connections {
            target: root.musicManager
            ignoreUnknownSignals: true
            function onEditionSaveEnded(saved, problem) { musicEditMenu.saveEnded(saved, problem) }
        }
    }

    // Importing ky-musics into the list shown: its menu, the window's action, and files dropped
    // on the list (only when every one ends in "kymusic").
    contextMenu: Menu {
        MenuItem {
            text: qsTr("Import ky-musics from files...")
            visible: root.importAction !== null && root.importAction.enabled
            onTriggered: if (root.musicManager && root.currentList) root.musicManager.importMusics(root.currentList)
        }
    }
    Connections {
        target: root.importAction
        function onTriggered() { if (root.visible && root.musicManager && root.currentList) root.musicManager.importMusics(root.currentList) }
    }
    onDropped: {
        var files = MusicDrops.musicFiles(drop)
        if (files.length > 0 && musicManager && currentList)
            musicManager.importMusicsFromFiles(files, currentList, -1)
    }
    onExportSelection: if (musicManager && currentList) musicManager.exportMusics(currentModel.selection, currentList)

    onDeleteLines: {
        if (!musicManager || !currentList)
            return
        switch (currentListType) {
        case listType.Device:
        case listType.Custom:
        case listType.Shared:
            if (typeof musicManager.removeMusicsFromList === "function")
                musicManager.removeMusicsFromList(lines, currentList)
            break
        case listType.All:
            musicManager.deleteMusics(lines)
            break
        }
    }
}
