import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "SoundDrops.js" as Drops
import "../Util/Menus.js" as Menus

// One list of the ze-vorod page's left column: what it shows, what it accepts and its menu.
LibraryListItem {
    id: root

    readonly property var deviceManager: typeof DeviceManager !== "undefined" ? DeviceManager : null
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null
    readonly property bool isDevice: listType === typeDevice
    nameIsLatin1: isDevice
    readonly property bool isOfficialList: listType === typeOfficial || listType === typeOfficial2
    readonly property bool deviceConnected: isDevice && list.deviceConnected === true
    readonly property bool acceptsDrops: isAvailable && !isBusy
                                         && (listType === typeCustom || isDevice || listType === typeAll)
    readonly property bool importable: isAvailable && (listType === typeCustom || isDevice || listType === typeAll)
    // Set while a drag that this list would take hovers it.
    property bool dragHighlighted: false

    isEditable: listType === typeCustom || deviceConnected
    isEjectable: isDevice
    isConnected: deviceConnected
    ejectTooltip: deviceConnected ? qsTr("Disconnect") : qsTr("Connect")
    isDragable: listType === typeCustom
    hasDropArea: true
    isBusy: {
        if (isDevice)
            return list.deviceBusy === true
        if (isOfficialList)
            return manager !== null && (manager.isCheckingUpdates === true || manager.isDownloadingUpdates === true)
        if (listType === typeGames)
            return worldManager !== null
                   && (worldManager.isCheckingUpdates === true || worldManager.isDownloadingUpdates === true)
        return false
    }
    imgSource: {
        switch (listType) {
        case typeAll:
        case typeOfficial:
        case typeOfficial2: return mainWindow.soundImg
        case typeDevice: return list.deviceType === 3 ? mainWindow.kyZidurLImg : list.deviceType === 2 ? mainWindow.kyZidurSImg : mainWindow.deviceImg
        case typeShared: return mainWindow.communityImg
        case typeGames: return mainWindow.worldImg
        default: return mainWindow.listImg
        }
    }
    imgColor: isOfficialList ? mainWindow.soundColor : listType === typeAll ? mainWindow.profileColor : mainColor
    bgColor: isToggled ? (isEjectable && !isConnected ? mainWindow.generalInactiveColor : mainWindow.generalDarkColor)
                       : (isHovered || isDragged || dragHighlighted) ? mainWindow.generalHoverColor : mainWindow.generalBgColor

    onEntered: dragHighlighted = Drops.listHighlights(listType, acceptsDrops, drag, manager)
    onContainsDragChanged: if (!containsDrag) dragHighlighted = false
    onDropped: {
        dragHighlighted = false
        if (!manager || !list)
            return
        var sourceList = Drops.draggedList(drop)
        if (sourceList) {
            // Reordering the user's own lists, in the library and at once in the column.
            if (listType === typeCustom && sourceList.listItem && sourceList.listItem.type === typeCustom
                    && sourceList.rowIndex !== index) {
                manager.moveSoundList(sourceList.listItem, sourceList.rowIndex, index)
                if (typeof SoundListModel !== "undefined")
                    SoundListModel.moveList(sourceList.rowIndex, index)
            }
            return
        }
        if (!acceptsDrops)
            return
        if (drop.hasUrls) {
            manager.addSoundsToListFromUrls(Drops.allUrls(drop), list)
            return
        }
        var rows = Drops.draggedRows(drop, manager)
        if (rows.length > 0)
            manager.addSoundsToList(rows, list)
    }
    onClicked: if (mouse.button === Qt.RightButton) Menus.popup(listMenu)
    onRenameList: {
        if (listType === typeCustom && manager)
            manager.renameSoundList(list, newName)
        else if (deviceConnected && deviceManager)
            deviceManager.renameDevice(list.deviceSerialNumber, newName)
    }
    onDeleteList: if (listType === typeCustom && manager) manager.removeSoundList(index)
    onEjectDevice: if (deviceManager) deviceManager.setDeviceConnected(list.deviceSerialNumber, !deviceConnected)

    Menu {
        id: listMenu
        title: qsTr("ze-vorod List")
        enabled: !root.isBusy
        MenuItem { text: qsTr("Rename"); visible: root.isEditable; onTriggered: root.rename() }
        MenuItem { text: qsTr("Delete"); visible: root.isRemovable; onTriggered: root.deleteList() }
        MenuItem {
            text: root.deviceConnected ? qsTr("Disconnect") : qsTr("Connect")
            visible: root.isEjectable
            onTriggered: root.ejectDevice()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Import ze-vorods from files...")
            visible: root.importable
            onTriggered: if (root.manager) root.manager.importSounds(root.list)
        }
    }
}
