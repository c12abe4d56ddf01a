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
    readonly property bool officialList: currentListType === listType.Official || currentListType === 9
    busy: (currentListType === listType.Device && currentList && currentList.deviceBusy === true)
          || (officialList && soundManager !== null
              && (soundManager.isCheckingUpdates || soundManager.isDownloadingUpdates))
    busyText: {
        if (currentListType === listType.Device)
            return qsTr("Please wait...") + "\n" + qsTr("Do not unplug your di-radud!")
        if (officialList && soundManager && soundManager.isCheckingUpdates)
            return qsTr("We are checking for new updates for the velto ze-vorods.\nPlease wait...")
        if (officialList && soundManager && soundManager.isDownloadingUpdates)
            return qsTr("We are downloading new updates for the velto ze-vorods!\nPlease wait...")
        return qsTr("Please wait...")
    }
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
    }

    onDropped: {
        var files = Drops.soundFiles(drop)
        if (files.length > 0 && soundManager && currentList)
            soundManager.addSoundsToListFromUrls(files, currentList)
    }
    // An updatable row asks before its update; the others open for editing.
    onOpenRow: {
        if (!soundManager)
            return
        if (row.isUpdatable)
            soundManager.askApplyVeltoKySoundUpdate(row)
        else if (typeof soundManager.startEditSound === "function")
            soundManager.startEditSound(row)
    }
    onUpdateRow: if (soundManager) soundManager.applyVeltoKySoundUpdate(row)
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
        target: root.importAction
        function onTriggered() { if (root.visible && root.soundManager && root.currentList) root.soundManager.importSounds(root.currentList) }
    }
}
