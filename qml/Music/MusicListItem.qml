import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../Util/LibraryDrops.js" as Drops
import "MusicDrops.js" as MusicDrops
import "../Util/Menus.js" as Menus

// One list of the ky-music page's left column: what it shows, what it accepts and its menu.
LibraryListItem {
    id: root

    readonly property var deviceManager: typeof DeviceManager !== "undefined" ? DeviceManager : null
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null
    readonly property bool isDevice: listType === typeDevice
    nameIsLatin1: isDevice
    readonly property bool deviceConnected: isDevice && list.deviceConnected === true
    readonly property bool acceptsDrops: isAvailable && !isBusy
                                         && (listType === typeCustom || isDevice || listType === typeAll)
    readonly property bool importable: isAvailable && (listType === typeCustom || isDevice || listType === typeAll)
    // Set while a drag that this list would take hovers it.
    property bool dragHighlighted: false

    // The dragged rows and keys this list would take: no va-reze, none it already holds.
    function takenRows(drag) {
        var rows = MusicDrops.draggedRows(drag, manager)
        var taken = []
        for (var i = 0; i < rows.length; ++i) {
            var r = rows[i]
            // A va-reze goes to an instrument only.
            if (!r || (r.isKyGame === true && !isDevice))
                continue
            // "My ky-musics" already holds every stored music of no va-reze.
            if (listType === typeAll && r.isLocal === true && !(r.associatedGameId > 0))
                continue
            if (listType !== typeAll && typeof r.isInList === "function" && r.isInList(list))
                continue
            taken.push(r)
        }
        return taken
    }

    isEditable: listType === typeCustom || deviceConnected
    isEjectable: isDevice
    isConnected: deviceConnected
    ejectTooltip: deviceConnected ? qsTr("Disconnect") : qsTr("Connect")
    isDragable: listType === typeCustom
    hasDropArea: true
    isBusy: {
        if (isDevice)
            return list.deviceBusy === true
        if (listType === typeGames)
            return worldManager !== null
                   && (worldManager.isCheckingUpdates === true || worldManager.isDownloadingUpdates === true)
        return false
    }
    nbUpdates: 0
    imgColor: listType === typeAll ? mainWindow.profileColor : mainColor
    bgColor: isToggled ? (isEjectable && !isConnected ? mainWindow.generalInactiveColor : mainWindow.generalDarkColor)
                       : (isHovered || isDragged || dragHighlighted) ? mainWindow.generalHoverColor : mainWindow.generalBgColor

    onEntered: dragHighlighted = acceptsDrops && !Drops.draggedList(drag) && (drag.hasUrls || takenRows(drag).length > 0)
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
                manager.moveMusicList(sourceList.listItem, sourceList.rowIndex, index)
                if (typeof MusicListModel !== "undefined")
                    MusicListModel.moveList(sourceList.rowIndex, index)
            }
            return
        }
        if (acceptsDrops)
            MusicDrops.dropOnList(drop, list, manager)
    }
    onClicked: if (mouse.button === Qt.RightButton) Menus.popup(listMenu)
    onRenameList: {
        if (listType === typeCustom && manager)
            manager.renameMusicList(list, newName)
        else if (deviceConnected && deviceManager)
            deviceManager.renameDevice(list.deviceSerialNumber, newName)
    }
    onDeleteList: if (listType === typeCustom && manager) manager.removeMusicList(index)
    onEjectDevice: if (deviceManager) deviceManager.setDeviceConnected(list.deviceSerialNumber, !deviceConnected)

    Menu {
        id: listMenu
        title: qsTr("ky-music List")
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
            text: qsTr("Import ky-musics from files...")
            visible: root.importable
            onTriggered: root.callManager("importMusics", [root.list])
        }
    }
}
