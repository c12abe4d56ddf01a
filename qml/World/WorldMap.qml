import QtQuick 2.15
import CppClasses 1.0
import "../Util"
import "WorldLogic.js" as WorldLogic

// The ra-razir map tab: the general view of the worlds, and the detailed view four times
// larger with roads, style icons and decorations. The detailed picture is drawn in tiles
// that exist only while visible, so no texture is larger than one tile.
Item {
    id: root
    property var mapModel
    property bool zoomed: false
    property point clickedPointOnZoom: Qt.point(0, 0)
    property var currentDetailedGame: null
    property bool gameDetailsWindowVisible: false
    property int assetsGeneration: 0
    property int progressGeneration: 0
    readonly property real r: mainWindow.globalRatio
    readonly property int tileWidth: 1920
    readonly property int tileHeight: 1080
    readonly property var worlds: mapModel && mapModel.worlds ? mapModel.worlds : []
    readonly property var roads: mapModel && mapModel.roads ? mapModel.roads : []
    readonly property var styles: mapModel && mapModel.styles ? mapModel.styles : []
    readonly property var decorations: mapModel && mapModel.other && mapModel.other.detailedMapItems
                                       ? mapModel.other.detailedMapItems : []
    property bool placedOnce: false
    // The general view shows the whole map under the header's band, never larger than drawn.
    // Shown at full size on a smaller window, the worlds' names lay under the header or the
    // help button, or out of the window.
    readonly property real headerBand: 64.32 * mainWindow.globalSmallRatio
    readonly property real generalScale: Math.max(0.1, Math.min(1, width / 1920, (height - headerBand) / 1080))

    function asset(path) {
        // An empty source first, then the path again: a file replaced under its name is read anew,
        // and one that had not arrived yet is read once it is there.
        return assetsGeneration >= 0 ? WorldManager.assetSource(path) : ""
    }
    function place() {
        if (zoomed) {
            flick.contentWidth = 7680
            flick.contentHeight = 4320
            flick.contentX = clickedPointOnZoom.x * 4 - flick.width / 2
            flick.contentY = clickedPointOnZoom.y * 4 - flick.height / 2
        } else {
            flick.contentWidth = Qt.binding(function () { return flick.width })
            flick.contentHeight = Qt.binding(function () { return flick.height })
            flick.contentX = 0
            flick.contentY = 0
        }
        clickedPointOnZoom = Qt.point(0, 0)
    }
    function visibleRect(x, y, w, h) {
        return WorldLogic.meets(x, y, w, h, flick.contentX, flick.contentY, flick.width, flick.height)
    }
    onZoomedChanged: place()
    onVisibleChanged: if (visible && !placedOnce) { placedOnce = true; place() }
    Component.onCompleted: if (visible) { placedOnce = true; place() }

    Connections {
        target: WorldManager
        function onWorldAssetsChanged() {
            root.assetsGeneration = -1
            root.assetsGeneration = 1
            collisionMap.imageUrl = ""
            collisionMap.imageUrl = root.asset("/backgrounds/MapClickZones.png")
        }
    }
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.progressGeneration++ }
    }

    CollisionMap {
        id: collisionMap
        imageUrl: root.asset("/backgrounds/MapClickZones.png")
    }

    Flickable {
        id: flick
        objectName: "mapFlickable"
        anchors.fill: parent
        clip: true
        interactive: !root.gameDetailsWindowVisible
        boundsBehavior: Flickable.StopAtBounds
        // The general view fits the tab; the detailed one is scrolled (see place()).
        contentWidth: width
        contentHeight: height

        // The general view, centred under the header's band.
        Item {
            id: generalView
            objectName: "generalView"
            width: 1920
            height: 1080
            scale: root.generalScale
            transformOrigin: Item.TopLeft
            x: (flick.width - width * scale) / 2
            y: root.headerBand + (flick.height - root.headerBand - height * scale) / 2
            visible: !root.zoomed
            property int currentValue: 255

            Image {
                anchors.fill: parent
                source: root.asset("/backgrounds/general.svg")
                sourceSize: Qt.size(1920, 1080)
                asynchronous: true
            }
            Repeater {
                model: root.worlds
                Image {
                    x: modelData.border.x
                    y: modelData.border.y
                    width: modelData.border.width
                    height: modelData.border.height
                    source: root.asset("/borders/" + modelData.id + ".svg")
                    sourceSize: WorldLogic.pictureSize(width, height)
                    visible: generalView.currentValue === modelData.id
                }
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: {
                    var value = collisionMap.pixelValue(mouse.x, mouse.y)
                    if (value === generalView.currentValue)
                        return
                    generalView.currentValue = value
                    if (value === 255)
                        MainManager.changeCursor()
                    else
                        MainManager.changeCursor(":/img/world/ZoomIn.svg", 30, 30, 11, 11)
                }
                onExited: MainManager.changeCursor()
                onClicked: {
                    var value = collisionMap.pixelValue(mouse.x, mouse.y)
                    if (value === 255)
                        return
                    MainManager.changeCursor()
                    root.clickedPointOnZoom = Qt.point(mouse.x, mouse.y)
                    root.zoomed = true
                }
            }
        }
        // The worlds' names at their places on the general view, at their own size.
        Item {
            visible: !root.zoomed
            Repeater {
                model: root.worlds
                WorldLabels {
                    name: WorldLogic.localized(modelData.name.text, tr.locale)
                    nameX: generalView.x + modelData.name.x * generalView.scale
                    nameY: generalView.y + modelData.name.y * generalView.scale
                    nbStarsText: root.progressGeneration >= 0
                                 ? "%1/%2".arg(WorldManager.worldNbStars(modelData.id)).arg(WorldManager.worldMaxStars(modelData.id)) : ""
                    nbUpdates: root.progressGeneration >= 0 ? WorldManager.nbNewInWorld(modelData.id) : 0
                }
            }
        }

        // The detailed view.
        Item {
            id: detailedView
            objectName: "detailedView"
            width: 7680
            height: 4320
            visible: root.zoomed

            Repeater {
                model: 16
                Loader {
                    readonly property int col: index % 4
                    readonly property int row: Math.floor(index / 4)
                    x: col * root.tileWidth
                    y: row * root.tileHeight
                    width: root.tileWidth
                    height: root.tileHeight
                    active: root.zoomed && root.visibleRect(x, y, width, height)
                    sourceComponent: Image {
                        source: root.asset("/backgrounds/detailed.svg")
                        sourceSize: Qt.size(7680, 4320)
                        sourceClipRect: Qt.rect(col * root.tileWidth, row * root.tileHeight, root.tileWidth, root.tileHeight)
                        asynchronous: true
                        cache: false
                    }
                }
            }
            Repeater {
                model: root.zoomed ? root.roads : []
                GameRoads {
                    x: 4 * modelData.x
                    y: 4 * modelData.y
                    width: 4 * modelData.width
                    height: 4 * modelData.height
                    visible: root.visibleRect(x, y, width, height)
                    source: visible ? root.asset("/roads/" + modelData.styleId + ".svg") : ""
                    gameId: WorldLogic.roadGameId(modelData)
                    unlocked: root.progressGeneration >= 0
                              && WorldLogic.roadUnlocked(gameId, function (id) { return WorldManager.userDataManager.isUnlocked(id) })
                }
            }
            Repeater {
                model: root.zoomed ? root.styles : []
                GameIcon {
                    x: 4 * modelData.x
                    y: 4 * modelData.y
                    visible: root.visibleRect(x, y, 123.84, 123.84)
                    styleId: modelData.id
                    styleName: WorldLogic.localized(modelData.styleName, tr.locale)
                    gameAvailable: WorldLogic.availableIn(modelData.available, tr.locale)
                    color: modelData.color || "#302768"
                    imageSource: visible && modelData.hasIcon && modelData.id !== 0
                                 ? root.asset("/illustrations/" + modelData.id + ".svg") : ""
                    imageSourceSize: Qt.size(4 * (modelData.width || 0), 4 * (modelData.height || 0))
                    imageX: 4 * (modelData.imgX || 0)
                    imageY: 4 * (modelData.imgY || 0)
                    unlocked: root.progressGeneration >= 0 && WorldManager.styleIsUnlocked(modelData.id)
                    isNew: root.progressGeneration >= 0 && WorldManager.nbNewInStyle(modelData.id) > 0
                    nbStarsText: root.progressGeneration >= 0
                                 ? "%1/%2".arg(WorldManager.styleNbStars(modelData.id)).arg(WorldManager.styleMaxStars(modelData.id)) : ""
                    onClicked: {
                        root.currentDetailedGame = modelData
                        root.gameDetailsWindowVisible = true
                    }
                }
            }
            Repeater {
                model: root.zoomed ? root.decorations : []
                Image {
                    x: 4 * modelData.x
                    y: 4 * modelData.y
                    width: 4 * modelData.width
                    height: 4 * modelData.height
                    visible: root.visibleRect(x, y, width, height)
                    source: visible ? root.asset("/" + modelData.asset) : ""
                    sourceSize: WorldLogic.pictureSize(width, height)
                }
            }
        }
        // The wheel does not scroll the map.
        MouseArea {
            width: flick.contentWidth
            height: flick.contentHeight
            acceptedButtons: Qt.NoButton
            onWheel: wheel.accepted = true
        }
    }

    ZoomOutButton {
        objectName: "zoomOutButton"
        x: 37 * root.r
        y: 181 * root.r
        visible: root.zoomed
        enabled: !root.gameDetailsWindowVisible
        onClicked: root.zoomed = false
    }

    Rectangle {
        anchors.fill: parent
        color: "#FF8243"
        opacity: 0.4 * styleModal.opacity
        visible: opacity > 0
        MouseArea { anchors.fill: parent; onClicked: root.gameDetailsWindowVisible = false }
    }
    StyleDetailsModal {
        id: styleModal
        objectName: "mapStyleModal"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 32.16
        style: root.currentDetailedGame
        hasBackground: true
        imageFormat: "svg"
        state: root.gameDetailsWindowVisible ? "visible" : ""
        onClose: root.gameDetailsWindowVisible = false
    }
}
