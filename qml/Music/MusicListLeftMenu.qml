import QtQuick 2.15
import "../Util"

// The ky-music lists: the library's fixed lists and instruments, then the user's lists.
ListLeftMenu {
    id: root
    readonly property var musicManager: typeof MusicManager !== "undefined" ? MusicManager : null

    defaultListModel: typeof MusicDefaultListModel !== "undefined" ? MusicDefaultListModel : null
    listModel: typeof MusicListModel !== "undefined" ? MusicListModel : null
    listDelegate: MusicListItem {
        menuColor: mainWindow.musicColor
        libraryImg: mainWindow.musicLibraryImg
        manager: root.musicManager
        onDraggedParent: root
    }
    onCreateList: if (musicManager) musicManager.on_createListButton_clicked()
    onDefaultListSelectionChanged: if (musicManager) musicManager.handleDefaultListSelectionChanged(index)
    onCustomListSelectionChanged: if (musicManager) musicManager.handleCustomListSelectionChanged(index)
    Connections {
        target: root.musicManager
        ignoreUnknownSignals: true
        function onModelsHaveBeenReset() { root.selectDefaultLine() }
    }
    Component.onCompleted: selectDefaultLine()
}
