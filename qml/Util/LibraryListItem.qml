import QtQuick 2.15

// A list of the ze-vorod or ky-music library in a left menu.
LeftMenuListItem {
    id: root

    // List types as the lists' records number them.
    readonly property int typeCustom: 1
    readonly property int typeAll: 2
    readonly property int typeOfficial: 3
    readonly property int typeDevice: 4
    readonly property int typeShared: 5
    readonly property int typeGames: 6
    readonly property int typeTrash: 7
    readonly property int typeOfficial2: 9

    property url libraryImg
    property var manager: null
    readonly property var list: model.data ? model.data : null
    readonly property int listType: list && list.type !== undefined ? list.type : 0

    function callManager(name, args) {
        if (manager && typeof manager[name] === "function")
            manager[name].apply(manager, args)
    }

    listItem: list
    rowIndex: index
    isToggled: ListView.isCurrentItem
    isAvailable: listType !== typeDevice || list.deviceConnected === true
    isBusy: (listType === typeDevice && list.deviceBusy === true)
            || ((listType === typeOfficial || listType === typeOfficial2) && manager !== null
                && (manager.isCheckingUpdates === true || manager.isDownloadingUpdates === true))
    isRemovable: listType === typeCustom
    isEditable: listType === typeCustom
    // The ze-vorod updates of the list's own model: instruments and the second official list.
    nbUpdates: {
        if (!manager || manager.nbSoundUpdates === undefined || !list)
            return 0
        if (listType !== typeDevice && listType !== typeOfficial2)
            return 0
        var total = manager.nbSoundUpdates // re-read when any model's count changes
        var m = manager.getModelFromListForQML(list)
        return m && m.nbUpdatesAvailable > 0 ? m.nbUpdatesAvailable : 0
    }
    imgSource: {
        switch (listType) {
        case typeAll: return libraryImg
        case typeOfficial:
        case typeOfficial2: return mainWindow.shopImg
        case typeDevice: return list.deviceType === 3 ? mainWindow.kyZidurLImg : list.deviceType === 2 ? mainWindow.kyZidurSImg : mainWindow.deviceImg
        case typeShared: return mainWindow.communityImg
        case typeGames: return mainWindow.worldImg
        case typeTrash: return mainWindow.trashImg
        default: return mainWindow.listImg
        }
    }
    removeTooltip: qsTr("Delete list")

    onClicked: {
        if (!ListView.isCurrentItem) {
            ListView.view.currentIndex = index
            forceActiveFocus(Qt.MouseFocusReason)
        }
    }
    onSelectPrevious: if (index > 0) ListView.view.currentIndex = index - 1
    onSelectNext: if (index < ListView.view.count - 1) ListView.view.currentIndex = index + 1
    onRenameList: callManager("renameList", [list, newName])
    onDeleteList: callManager("removeList", [list])
}
