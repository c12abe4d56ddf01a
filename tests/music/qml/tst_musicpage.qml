import QtQuick 2.15
import QtTest 1.2
import "qrc:/Keyboards"
import "qrc:/Music"
import "qrc:/Keyboards/SlotPaging.js" as Paging
import "qrc:/Music/LoopKeys.js" as LoopKeys

TestCase {
    id: testCase
    name: "MusicPage"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component {
        id: editComponent
        MusicEditMenu { width: 800; height: 550 }
    }
    Component {
        id: pageComponent
        MusicMenu { width: 1000; height: 700 }
    }
    Component {
        id: slotKeysComponent
        SlotKeyboards { width: 600; height: 300; music: true; deviceType: Paging.TypeS }
    }
    SignalSpy { id: slotDoubleClickSpy; signalName: "slotDoubleClicked" }

    // Every key of the loops layouts names a loop that exists: 7 tracks of 4 loops.
    function test_loopKeys_data() {
        return [
            { tag: "L", layout: "loopsLayout", type: LoopKeys.KeyboardTypeL, keys: 24 },
            { tag: "L mirrored", layout: "loopsLayoutMirrored", type: LoopKeys.KeyboardTypeL, keys: 24 },
            { tag: "S", layout: "loopsSLayout", type: LoopKeys.KeyboardTypeS, keys: 18 },
            { tag: "S mirrored", layout: "loopsSLayoutMirrored", type: LoopKeys.KeyboardTypeS, keys: 18 }
        ]
    }
    function test_loopKeys(data) {
        var layout = KeyboardLayouts[data.layout]()
        compare(layout.keys.length, data.keys)
        var seen = {}
        for (var i = 0; i < layout.keys.length; ++i) {
            var key = layout.keys[i]
            var at = LoopKeys.loopOfKey(key.keyId, data.type)
            verify(at.track >= 0 && at.track < 7, key.name)
            verify(at.loop >= 0 && at.loop < 4, key.name)
            // The key's label is "track.loop", counted from 1.
            compare(key.name, (key.row + 1) + "." + (at.loop + 1))
            compare(at.track, key.row)
            var id = at.track + "." + at.loop
            verify(seen[id] === undefined, "two keys for loop " + id)
            seen[id] = true
        }
        layout.destroy()
    }

    // Slot keys and page keys of the instruments' keyboards.
    function test_slotPages_data() {
        return [
            { tag: "Pro: no pages", type: Paging.TypePro, page: 0, key: 57, slot: 57, pageKey: false },
            { tag: "S: P1 first key", type: Paging.TypeS, page: 0, key: 0, slot: 0, pageKey: false },
            { tag: "S: P2 last slot key", type: Paging.TypeS, page: 1, key: 22, slot: 45, pageKey: false },
            { tag: "S: page key", type: Paging.TypeS, page: 0, key: 23, slot: -1, pageKey: true },
            { tag: "L: P3 first key", type: Paging.TypeL, page: 2, key: 0, slot: 110, pageKey: false },
            { tag: "L: P3 last slot key", type: Paging.TypeL, page: 2, key: 54, slot: 164, pageKey: false },
            { tag: "L: page key", type: Paging.TypeL, page: 0, key: 57, slot: -1, pageKey: true }
        ]
    }
    function test_slotPages(data) {
        compare(Paging.isPageKey(data.type, true, data.key), data.pageKey)
        if (!data.pageKey)
            compare(Paging.slotOfKey(data.type, true, data.key, data.page, true), data.slot)
        compare(Paging.pageSize(Paging.TypeL, true), 55)
        compare(Paging.pageSize(Paging.TypeS, true), 23)
    }

    // The info window of a loaded music: a filled loop offers the exports, an empty one says so.
    function test_infoWindowLoops() {
        var menu = createTemporaryObject(editComponent, testCase, { "music": testMusic })
        verify(menu)
        tryVerify(function () { return menu.bodyItem !== null })
        var keyboard = findChild(menu.bodyItem, "loopsKeyboard")
        verify(keyboard)
        compare(keyboard.selectedKey, 0)
        var exportButton = findChild(menu.bodyItem, "exportLoopButton")
        var emptyLabel = findChild(menu.bodyItem, "emptyLoopLabel")
        tryVerify(function () { return exportButton.visible })
        verify(!emptyLabel.visible)
        keyboard.selectedKey = 1
        tryVerify(function () { return emptyLabel.visible })
        verify(!exportButton.visible)
        // Key 4 of the L layout is loop 2 of track 2, which holds notes.
        keyboard.selectedKey = 4
        tryVerify(function () { return exportButton.visible })
        var title = findChild(menu.bodyItem, "titleField")
        compare(title.text, "Song")
        verify(title.enabled)
    }

    // Screenshots need a real display (under Xvfb); without one the grab is empty and skipped.
    function shot(item, name) {
        try {
            grabImage(item).save(screenshotDir + "/" + name)
        } catch (e) {
            console.log("screenshot not taken: " + e)
        }
    }

    // An instrument's list: its slot rows and one keyboard of music slots, paged.
    function test_devicePage() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": testDeviceList })
        verify(page)
        tryCompare(page, "deviceType", 2)
        tryVerify(function () { return page.currentModel !== null && page.currentModel.rowCount() === 69 })
        var keyboard = findChild(page, "musicKeyboard")
        verify(keyboard)
        tryVerify(function () { return keyboard.visible })
        wait(200)
        shot(page, "music-page-P1.png")
        keyboard.page = 1
        wait(200)
        // Page 2 shows slots 24 to 46: the va-reze of slot 31 among them.
        shot(page, "music-page-P2.png")
        compare(Paging.slotOfKey(Paging.TypeS, true, 7, 1, true), 30)
    }

    function findKey(item, name) {
        if (item.isHexagonalKey === true && item.name === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findKey(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // A double click on a slot key opens that slot; one on a page key only turns the page. The
    // opening may redraw the keys and run an event loop: the double-clicked key is gone by then.
    function test_slotKeyDoubleClick() {
        var keys = createTemporaryObject(slotKeysComponent, testCase)
        verify(keys)
        slotDoubleClickSpy.target = keys
        slotDoubleClickSpy.clear()
        var opened = []
        keys.slotDoubleClicked.connect(function (slot) {
            opened.push(slot)
            keys.page = 0
            wait(20)
        })
        keys.page = 1
        tryVerify(function () { return findKey(keys, "25") !== null })
        mouseDoubleClickSequence(findKey(keys, "25"))
        tryCompare(slotDoubleClickSpy, "count", 1)
        compare(opened, [24])
        compare(keys.page, 0)
        mouseDoubleClickSequence(findKey(keys, "P3"))
        compare(keys.page, 2)
        wait(50)
        compare(slotDoubleClickSpy.count, 1)
    }

    function test_infoWindowShots() {
        var menu = createTemporaryObject(editComponent, testCase, { "music": testMusic })
        tryVerify(function () { return menu.bodyItem !== null })
        wait(200)
        shot(menu, "music-info-window.png")
    }
}
