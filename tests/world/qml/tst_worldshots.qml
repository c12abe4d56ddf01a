import QtQuick 2.15
import QtTest 1.2
import "qrc:/World"

// Pictures of the va-reze views for tools/world-screenshots; skipped in the test run.
TestCase {
    id: testCase
    name: "WorldShots"
    width: 1600
    height: 900
    when: windowShown
    visible: true

    Component { id: pageComponent; WorldPage { width: 1600; height: 900 } }
    Component {
        id: modalHost
        Rectangle {
            width: 1600; height: 900; color: "#D1EDEB"
            property alias modal: modal
            StyleDetailsModal { id: modal; anchors.centerIn: parent; hasBackground: true; imageFormat: "svg"; state: "visible" }
        }
    }

    readonly property var style: ({ id: 901, styleName: { en_US: "Blues", fr_FR: "Blues" }, available: { en_US: true },
                                     kygames: { en_US: [10, 20] }, color: "#3D98EA", imgX: -5, imgY: -20, width: 40, height: 50 })
    readonly property var games: [
        { id: 10, gamesId: [11, 12], name: "Crossroads", maxStars: 3, dependsOn: [],
          shortDescription: "A slow <b>twelve-bar</b> blues to begin with.", betaText: "", description: "Play the riff.\nThen the solo.",
          tempo: "72", key: "E", sounds: "Guitar, Bass", chords: "E7 A7 B7", composer: "velto" },
        { id: 20, gamesId: [21], name: "Late train", maxStars: 2, dependsOn: [10],
          shortDescription: "A shuffle.", betaText: "", description: "", tempo: "120", key: "A", sounds: "Piano", chords: "A7 D7", composer: "velto" }
    ]

    function shoot(item, name) {
        wait(400)
        var image = grabImage(item)
        image.save(screenshotDir + "/" + name + ".png")
    }
    function initTestCase() {
        mainWindow.width = 1600
        mainWindow.height = 900
    }
    function init() {
        if (screenshotDir === "")
            skip("no screenshot folder")
    }

    function test_headers_data() { return [{ tag: "0", stars: 0 }, { tag: "6", stars: 6 }, { tag: "603", stars: 603 }] }
    function test_headers(data) {
        var page = createTemporaryObject(pageComponent, testCase)
        page.userNbStars = data.stars
        page.totalNbStars = 700
        page.welcomeOpened = false
        shoot(page, "world_header_" + data.tag)
    }
    function test_welcome() {
        var page = createTemporaryObject(pageComponent, testCase)
        page.welcomeOpened = true
        shoot(page, "world_welcome")
    }
    function test_updateOverlay() {
        WorldManager.isCheckingUpdates = true
        WorldManager.updateProgressValue = -1
        var page = createTemporaryObject(pageComponent, testCase)
        shoot(page, "world_update_overlay")
        WorldManager.isCheckingUpdates = false
    }
    function test_styleModal_data() {
        return [
            { tag: "two_variants", unlocked: true, index: 0 },
            { tag: "one_variant_locked_game", unlocked: true, index: 1 },
            { tag: "locked_style", unlocked: false, index: 0 },
            { tag: "unavailable", unlocked: true, index: -1 }
        ]
    }
    function test_styleModal(data) {
        WorldManager.unlocked = data.unlocked
        var host = createTemporaryObject(modalHost, testCase)
        var s = JSON.parse(JSON.stringify(style))
        if (data.index < 0)
            s.available = { en_US: false }
        host.modal.style = s
        host.modal.gameList = data.index === 1 ? [games[1]] : games
        shoot(host, "world_style_" + data.tag)
        WorldManager.unlocked = false
    }
}
