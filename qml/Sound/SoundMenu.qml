import QtQuick 2.15
import "../Util"
import "../Keyboards"
import "SoundDrops.js" as Drops

// The ze-vorod page: the sounds of the current list, with the instrument's keyboards for an
// instrument's list.
LibraryPage {
    id: root
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property string serialNumber: currentList && currentListType === listType.Device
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
    onOpenLine: if (currentModel) openSound(currentModel.getDataForQml(index))
    exportAction: mainWindow.exportSoundAction

    // Keys of one instrument: a drop on a key moves, sends or imports onto that slot.
    function dropOnSlot(slot, drop) {
        if (!soundManager || serialNumber === "" || slot < 0)
            return
        var files = Drops.soundFiles(drop)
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

    function selectSlot(slot, button, modifiers) {
        if (!currentModel || typeof currentModel.mapRowFromSource !== "function")
            return
        var row = currentModel.mapRowFromSource(slot)
        if (row < 0)
            return
        if (modifiers & Qt.ShiftModifier)
            currentModel.selectContinuous(row)
        else if (modifiers & Qt.ControlModifier)
            currentModel.isSelected(row) ? currentModel.removeFromSelection(row) : currentModel.addToSelection(row)
        else if (button !== Qt.RightButton || !currentModel.isSelected(row))
            currentModel.select(row)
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
    onExportSelection: if (soundManager && currentList) soundManager.exportSounds(selection, currentList)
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
