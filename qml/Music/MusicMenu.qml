import QtQuick 2.15
import "../Util"

// The ky-music page: the musics of the current list, with the instrument's music slots for an
// instrument's list.
LibraryPage {
    id: root
    objectLabel: qsTr("ky-music")
    menuColor: mainWindow.musicColor
    itemImg: mainWindow.musicImg
    music: true
    currentModel: typeof MusicModel !== "undefined" ? MusicModel : null
    maxTitleLength: typeof MUSIC_SONG_NAME_SIZE !== "undefined" ? MUSIC_SONG_NAME_SIZE : 32
    importAction: mainWindow.importMusicAction
    exportAction: mainWindow.exportMusicAction
}
