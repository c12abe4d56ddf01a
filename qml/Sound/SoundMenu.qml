import QtQuick 2.15
import "../Util"
import "../Keyboards"

// The ze-vorod page: the sounds of the current list, with the instrument's keyboards for an
// instrument's list.
LibraryPage {
    id: root
    objectLabel: qsTr("ze-vorod")
    menuColor: mainWindow.soundColor
    itemImg: mainWindow.soundImg
    music: false
    currentModel: typeof SoundModel !== "undefined" ? SoundModel : null
    maxTitleLength: typeof SOUND_NAME_SIZE !== "undefined" ? SOUND_NAME_SIZE : 32
    importAction: mainWindow.importSoundAction
    exportAction: mainWindow.exportSoundAction
}
