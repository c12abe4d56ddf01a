import QtQuick 2.15
import QtTest 1.2
import "qrc:/Music"
import "qrc:/Music/MusicDrops.js" as MusicDrops
import "qrc:/Util/KyText.js" as KyText

// What the ky-music page shows for each list: its header, the text above it, whether it can be
// used and what covers it; its rows' icons and tooltips; the files its list takes.
TestCase {
    id: testCase
    name: "MusicPageRules"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        MusicMenu { width: 1000; height: 700 }
    }

    readonly property string sharedText: "Here is the list of the ky-musics you donwloaded from the ky-community menu. They also appear in \u201CMy ky-musics\u201D, so you can safely remove them from this list when you want to."
    readonly property string gamesText: "Here is the list of the ky-musics you won with the va-reze. You can't edit them from here, but you can load them in your di-radud. You can also duplicate them: they will be available and editable in \u201CMy ky-musics\u201D."

    function shot(item, name) {
        try {
            grabImage(item).save(screenshotDir + "/" + name)
        } catch (e) {
            console.log("screenshot not taken: " + e)
        }
    }

    function cleanup() {
        testDeviceList.deviceConnected = true
        testDeviceList.deviceBusy = false
        WorldManager.isCheckingUpdates = false
        WorldManager.isDownloadingUpdates = false
    }

    // Each list with the state of its instrument or of the va-reze updates: the header counts the
    // rows shown, the Shared and Games lists explain themselves, an instrument's list is usable
    // only while its instrument is connected and free, and looks so: greyed rows and column
    // headers, faint keys that take nothing. The cover says why it is there, its product words
    // kept whole on a line.
    function test_listRules_data() {
        return [
            { tag: "no list", list: "none", header: "No list selected", info: "", enabled: false, busy: false },
            { tag: "My ky-musics", list: "library", header: "My ky-musics (0)", info: "", enabled: true, busy: false },
            { tag: "Shared", list: "shared", header: "Community's ky-musics (0)", info: sharedText, enabled: true, busy: false },
            { tag: "Games", list: "games", header: "va-reze's ky-musics (0)", info: gamesText, enabled: true, busy: false },
            { tag: "Games, va-rezes checked", list: "games", checking: true, header: "va-reze's ky-musics (0)",
              info: gamesText, enabled: true, busy: true,
              busyText: "We are checking for new updates for the va-reze.\nPlease wait...",
              coverText: "We are checking for new updates for the va-\u2060reze.\nPlease wait..." },
            { tag: "Games, va-rezes downloaded", list: "games", downloading: true, header: "va-reze's ky-musics (0)",
              info: gamesText, enabled: true, busy: true,
              busyText: "We are downloading new updates for the va-reze!\nPlease wait...",
              coverText: "We are downloading new updates for the va-\u2060reze!\nPlease wait..." },
            { tag: "custom list", list: "custom", header: "Favourites (0)", info: "", enabled: true, busy: false },
            { tag: "custom list, va-rezes checked", list: "custom", checking: true, header: "Favourites (0)", info: "",
              enabled: true, busy: false },
            // An instrument's list shows every slot, empty ones included.
            { tag: "Device connected", list: "device", header: "My di-ridev I (69)", info: "", enabled: true, busy: false },
            { tag: "Device disconnected", list: "device", connected: false, header: "My di-ridev I (69)", info: "",
              enabled: false, busy: false },
            { tag: "Device busy", list: "device", deviceBusy: true, header: "My di-ridev I (69)", info: "",
              enabled: false, busy: true, busyText: "Please wait...\nDo not unplug your di-radud!",
              coverText: "Please wait...\nDo not unplug your di-\u2060radud!" },
        ]
    }
    function test_listRules(data) {
        var lists = { "none": null, "library": testLibraryList, "shared": testSharedList, "games": testGamesList,
                      "custom": testCustomList, "device": testDeviceList }
        testDeviceList.deviceConnected = data.connected !== false
        testDeviceList.deviceBusy = data.deviceBusy === true
        WorldManager.isCheckingUpdates = data.checking === true
        WorldManager.isDownloadingUpdates = data.downloading === true
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": lists[data.list] })
        verify(page)
        var header = findChild(page, "listHeader")
        verify(header)
        tryCompare(header, "text", data.header)
        var info = findChild(page, "listInfoText")
        compare(info !== null ? info.text : "", data.info)
        compare(page.listEnabled, data.enabled)
        if (data.list === "device") {
            var view = page.playlistsView
            tryVerify(function () { return view.count === 69 })
            // Slot 1 holds a whole ky-music: only the list's state greys it.
            var row = view.itemAtIndex(0)
            verify(row)
            compare(String(row.foreground),
                    String(data.enabled ? mainWindow.generalDarkColor : mainWindow.generalInactiveColor))
            var keys = findChild(page, "keyboardZone")
            verify(keys)
            compare(keys.enabled, data.enabled)
            compare(keys.opacity, data.enabled ? 1 : 0.5)
        }
        var nameHeader = page.headerRepeater.itemAt(1)
        verify(nameHeader)
        compare(String(nameHeader.textColor),
                String(data.enabled ? mainWindow.generalTextColor : mainWindow.generalInactiveColor))
        compare(page.busy, data.busy)
        if (data.busy) {
            compare(page.busyText, data.busyText)
            compare(findChild(page, "busyText").text, data.coverText)
        }
        if (data.busy || data.info !== "" || !data.enabled) {
            wait(400)
            shot(page, "music-rules-" + data.tag.replace(/[^A-Za-z]+/g, "-") + ".png")
        }
    }

    // A dialogue disables the whole window behind it: a usable list is not greyed for that.
    Component {
        id: coveredPageComponent
        Item {
            property alias page: coveredPage
            width: 1000
            height: 700
            enabled: false
            MusicMenu { id: coveredPage; anchors.fill: parent }
        }
    }
    function test_windowDisabledGreysNothing() {
        var holder = createTemporaryObject(coveredPageComponent, testCase)
        verify(holder)
        var page = holder.page
        page.currentList = testDeviceList
        var view = page.playlistsView
        tryVerify(function () { return view.count === 69 })
        compare(String(view.itemAtIndex(0).foreground), String(mainWindow.generalDarkColor))
        compare(String(page.headerRepeater.itemAt(1).textColor), String(mainWindow.generalTextColor))
        compare(findChild(page, "keyboardZone").opacity, 1)
    }

    // A va-reze row and a ky-music row of an instrument: icon, tooltip, menu title, title length.
    function test_rows_data() {
        return [
            { tag: "ky-music", slot: 0, img: "music.svg", tooltip: "This is a ky-music" },
            { tag: "va-reze", slot: 30, img: "lesson2.svg", tooltip: "This is a va-reze" }
        ]
    }
    function test_rows(data) {
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": testDeviceList })
        verify(page)
        var view = page.playlistsView
        tryVerify(function () { return view.count === 69 })
        view.positionViewAtIndex(data.slot, 1)
        tryVerify(function () { return view.itemAtIndex(data.slot) !== null }, 10000, "row " + data.slot)
        var row = view.itemAtIndex(data.slot)
        verify(row, "row " + data.slot)
        var icon = findChild(row, "rowIcon")
        verify(icon)
        verify(String(icon.imgSrc).endsWith(data.img), String(icon.imgSrc))
        compare(findChild(row, "rowTooltip").tooltip, data.tooltip)
        compare(row.contextMenu.title, "ky-music")
        compare(row.maxTitleLength, 32)
        compare(row.isKyGame, data.slot === 30)
    }

    // A click on a row of an S's list turns the keyboard to the page holding that row: 23 a page.
    function test_rowClickTurnsPage_data() {
        return [ { tag: "slot 3", slot: 3, page: 0 }, { tag: "slot 30", slot: 30, page: 1 },
                 { tag: "slot 46", slot: 46, page: 2 } ]
    }
    function test_rowClickTurnsPage(data) {
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": testDeviceList })
        verify(page)
        var view = page.playlistsView
        tryVerify(function () { return view.count === 69 })
        var keyboard = findChild(page, "musicKeyboard")
        tryVerify(function () { return keyboard.visible })
        view.positionViewAtIndex(data.slot, 1)
        tryVerify(function () { return view.itemAtIndex(data.slot) !== null }, 10000, "row " + data.slot)
        var row = view.itemAtIndex(data.slot)
        verify(row)
        mouseClick(row, 5, row.height / 2)
        tryCompare(keyboard, "page", data.page)
    }

    // The list takes dropped files only when every URL ends in "kymusic" after at least one
    // character.
    function test_dropFilter_data() {
        return [
            { tag: "a.kymusic", urls: ["file:///tmp/a.kymusic"], taken: 1 },
            { tag: "akymusic", urls: ["file:///tmp/akymusic"], taken: 1 },
            { tag: "kymusic alone", urls: ["kymusic"], taken: 0 },
            // The URL of a file named "kymusic" still has its folder before the name.
            { tag: "a file named kymusic", urls: ["file:///tmp/kymusic"], taken: 1 },
            { tag: "a.kysound", urls: ["file:///tmp/a.kysound"], taken: 0 },
            { tag: "upper case", urls: ["file:///tmp/a.KYMUSIC"], taken: 0 },
            { tag: "two ky-musics", urls: ["file:///tmp/a.kymusic", "file:///tmp/bkymusic"], taken: 2 },
            { tag: "mixed", urls: ["file:///tmp/a.kymusic", "file:///tmp/a.kysound"], taken: 0 },
            { tag: "mixed, other first", urls: ["file:///tmp/a.wav", "file:///tmp/a.kymusic"], taken: 0 },
            { tag: "no files", urls: [], taken: 0 }
        ]
    }
    function test_dropFilter(data) {
        var drop = { "hasUrls": data.urls.length > 0, "urls": data.urls, "source": null }
        compare(MusicDrops.musicFiles(drop).length, data.taken)
    }

    // Names put into a text in one pass: each shows once and as given, whatever it holds.
    function test_namesFilled_data() {
        return [
            { tag: "placeholder", a: "Intro %2 mix", b: "Outro" },
            { tag: "digit after", a: "take%3", b: "x" },
            { tag: "first placeholder", a: "%1", b: "%1" },
            { tag: "percent", a: "50% off", b: "100%" },
            { tag: "markup", a: "<b>x</b>", b: "&amp;" },
            { tag: "empty", a: "", b: "Outro" }
        ]
    }
    function test_namesFilled(data) {
        compare(KyText.fill("Are you sure you want to overwrite the ky-music %1 with %2?", [data.a, data.b]),
                "Are you sure you want to overwrite the ky-music " + data.a + " with " + data.b + "?")
        // Numbers go in as they are, and a translation may put the placeholders in another order.
        compare(KyText.fill("%2 : %1 (v%3)", [data.a, data.b, 4]), data.b + " : " + data.a + " (v4)")
        // A placeholder without a value is left as it is.
        compare(KyText.fill("%1 and %3", [data.a]), data.a + " and %3")
    }
}
