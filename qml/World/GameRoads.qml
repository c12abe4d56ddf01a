import QtQuick 2.15
import "WorldLogic.js" as WorldLogic

// A road of the detailed map, lit once its va-reze is unlocked.
Image {
    property int gameId: -1
    property bool unlocked: false
    opacity: unlocked ? 1 : 0.4
    sourceSize: WorldLogic.pictureSize(width, height)
}
