import QtQuick 2.15
import "../Util"

// One row of the ky-music page's list: its columns, its icon and what its menu entries call.
ListMenuLineDelegate {
    id: root

    property var page: null
    readonly property var musicManager: page ? page.musicManager : null

    shownModel: page ? page.currentModel : null
    isKyGame: hasItem && listItem.isKyGame === true
    maxTitleLength: typeof MUSIC_SONG_NAME_SIZE !== "undefined" ? MUSIC_SONG_NAME_SIZE : 32
    contextMenuTitle: qsTr("ky-music")
    nameFieldHeaderId: 1
    beforeNameFieldsModel: [{ "headerId": 0, "displayRole": "indexInDevice", "offset": 1 }]
    otherFieldsModel: [{ "headerId": 2, "displayRole": "size" }, { "headerId": 3, "displayRole": "associatedGameStr" }]
    iconItem: Component {
        Item {
            anchors.fill: parent
            Icon {
                objectName: "rowIcon"
                anchors.fill: parent
                anchors.margins: 6
                imgSrc: root.isKyGame ? mainWindow.worldImg : mainWindow.musicImg
                color: root.foreground
            }
            KyTooltip {
                objectName: "rowTooltip"
                anchors.fill: parent
                tooltip: root.isKyGame ? qsTr("This is a va-reze") : qsTr("This is a ky-music")
            }
        }
    }

    onRenameLine: if (musicManager) musicManager.editMusicTitle(index, currentList, newName)
    onDuplicate: if (musicManager) musicManager.duplicateMusics(selection(), currentList)
    onAddToLibrary: if (musicManager) musicManager.addMusicsToLibrary(selection(), currentList)
    onAddToList: if (musicManager) musicManager.askAddMusicsToList(selection(), currentList)
    onRemoveFromList: if (musicManager) musicManager.removeMusicsFromList(selection(), currentList)
    onExportFile: if (page) page.exportSelection()
}
