import QtQuick 2.15
import "../Util"

// The ze-vorod lists: the library's fixed lists and instruments, then the user's lists.
ListLeftMenu {
    id: root
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null

    defaultListModel: typeof SoundDefaultListModel !== "undefined" ? SoundDefaultListModel : null
    listModel: typeof SoundListModel !== "undefined" ? SoundListModel : null
    listDelegate: SoundListItem {
        menuColor: mainWindow.soundColor
        libraryImg: mainWindow.soundLibraryImg
        manager: root.soundManager
        onDraggedParent: root
    }
    onCreateList: if (soundManager) soundManager.createSoundList()
    onDefaultListSelectionChanged: if (soundManager) soundManager.handleDefaultListSelectionChanged(index)
    onCustomListSelectionChanged: if (soundManager) soundManager.handleCustomListSelectionChanged(index)
    Connections {
        target: root.soundManager
        ignoreUnknownSignals: true
        function onModelsHaveBeenReset() { root.selectDefaultLine() }
    }
    Component.onCompleted: selectDefaultLine()
}
