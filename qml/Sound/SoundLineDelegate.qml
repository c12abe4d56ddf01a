import QtQuick 2.15
import "../Util"

// One row of the ze-vorod page's list: its columns, its icon and what its menu entries call.
ListMenuLineDelegate {
    id: root

    property var page: null
    readonly property var soundManager: page ? page.soundManager : null

    shownModel: page ? page.currentModel : null

    isOfficial: hasItem && listItem.userID === 1
    isRenamable: isEditable && isLocalFile
    nameFieldHeaderId: 3
    beforeNameFieldsModel: [{ "headerId": 0, "displayRole": "indexInDevice", "offset": 1 },
                            { "headerId": 1, "displayRole": "defaultSlotS" },
                            { "headerId": 2, "displayRole": "defaultSlotL" }]
    otherFieldsModel: [{ "headerId": 4, "displayRole": "instrTypeStr" },
                       { "headerId": 5, "displayRole": "categoryStr" },
                       { "headerId": 6, "displayRole": "size" },
                       { "headerId": 7, "displayRole": "associatedGameStr" }]
    iconItem: Component {
        Item {
            anchors.fill: parent
            Icon {
                anchors.fill: parent
                anchors.margins: 6
                imgSrc: mainWindow.soundImg
                color: root.isSelected || root.isCopy ? "white" : !root.listUsable ? mainWindow.generalInactiveColor
                                                      : root.isOfficial ? mainWindow.soundColor : mainWindow.profileColor
            }
            KyTooltip {
                anchors.fill: parent
                tooltip: root.isOfficial ? qsTr("This is a velto ze-vorod") : qsTr("This is a custom ze-vorod")
            }
        }
    }

    onRenameLine: if (soundManager) soundManager.editSoundName(index, currentList, newName)
    onDuplicate: if (soundManager) soundManager.duplicateSounds(selection(), currentList)
    onAddToLibrary: if (soundManager) soundManager.addSoundsToLibrary(selection(), currentList)
    onAddToList: if (soundManager) soundManager.askAddSoundsToList(selection(), currentList)
    onRemoveFromList: if (soundManager && typeof soundManager.removeSoundsFromList === "function") soundManager.removeSoundsFromList(selection(), currentList)
    onExportFile: if (page) page.exportSelection()
}
