import QtQuick 2.15
import QtTest 1.2
import "qrc:/Music"

// The ky-music page's lists and their entries: what each list and row offers.
TestCase {
    id: testCase
    name: "MusicLists"
    width: 1225
    height: 700
    when: windowShown
    visible: true

    Component {
        id: leftComponent
        MusicListLeftMenu { width: 225; height: 700 }
    }
    Component {
        id: pageComponent
        MusicMenu { width: 1000; height: 700 }
    }

    function shot(item, name) {
        try {
            grabImage(item).save(screenshotDir + "/" + name)
        } catch (e) {
            console.log("screenshot not taken: " + e)
        }
    }

    function menuEntries(menu) {
        var shown = []
        for (var i = 0; i < menu.items.length; ++i) {
            var item = menu.items[i]
            if (item.visible && item.text !== undefined && item.text !== "")
                shown.push(item.text)
        }
        return shown
    }

    // Custom lists can be renamed, removed and dragged; an instrument's list renamed and
    // ejected; the fixed lists none of these.
    function test_leftColumn() {
        var left = createTemporaryObject(leftComponent, testCase)
        verify(left)
        tryCompare(left.customView, "count", 2)
        tryCompare(left.defaultView, "count", 4)
        tryVerify(function () { return left.customView.itemAtIndex(0) !== null && left.defaultView.itemAtIndex(3) !== null })
        var custom = left.customView.itemAtIndex(0)
        verify(custom, "custom list delegate")
        verify(typeof custom.takenRows === "function", "a ky-music list: " + custom)
        verify(custom.isEditable && custom.isRemovable && custom.isDragable && custom.importable)
        var library = left.defaultView.itemAtIndex(0)
        verify(!library.isEditable && !library.isRemovable && !library.isDragable && library.importable)
        var games = left.defaultView.itemAtIndex(2)
        verify(!games.isEditable && !games.isRemovable && !games.importable)
        var device = left.defaultView.itemAtIndex(3)
        verify(device.isEjectable && !device.isRemovable && !device.isDragable)
        shot(left, "music-lists-left.png")
    }

    // Row entries by list: a library row is duplicated, listed and exported; an instrument's
    // row is copied into the library; a va-reze row only opened.
    function test_rowEntries_data() {
        return [
            { tag: "instrument music", slot: 0,
              entries: ["Rename", "Delete", "Copy on di-zorurev", "Add to list", "Copy on hard drive...", "More informations"] },
            { tag: "instrument va-reze", slot: 30, entries: ["Delete", "More informations"] }
        ]
    }
    function test_rowEntries(data) {
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": testDeviceList })
        verify(page)
        tryVerify(function () { return page.currentModel !== null && page.currentModel.rowCount() === 69 })
        var view = page.playlistsView
        tryVerify(function () { return view.count === 69 })
        view.positionViewAtIndex(data.slot, 1)
        tryVerify(function () { return view.itemAtIndex(data.slot) !== null }, 10000, "row " + data.slot)
        var row = view.itemAtIndex(data.slot)
        verify(row, "row " + data.slot)
        compare(menuEntries(row.contextMenu), data.entries)
        if (data.slot === 0)
            shot(page, "music-page-rows.png")
    }
}
