import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Window 2.15
import QtTest 1.2
import UiTest 1.0
import "qrc:/Util"

TestCase {
    id: testCase
    name: "ListPages"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    // List types as the records number them.
    readonly property int custom: 1
    readonly property int all: 2
    readonly property int official: 3
    readonly property int device: 4
    readonly property int shared: 5
    readonly property int games: 6
    readonly property int official2: 9

    Component { id: modelComponent; FakeListModel {} }

    Component {
        id: listMenuComponent
        ListMenu {
            width: 800
            height: 500
            headerModel: ListModel {
                ListElement { name: "Id"; minWidth: 60; fillWidth: false; sortRole: "id"; sortOrder: 0; onlyForList: 3 }
                ListElement { name: "Slot"; minWidth: 60; fillWidth: false; sortRole: "indexInDevice"; sortOrder: 0; onlyForList: 4 }
                ListElement { name: "Name"; minWidth: 200; fillWidth: true; sortRole: "display"; sortOrder: 0; onlyForList: 0 }
            }
            lineDelegate: ListMenuLineDelegate {
                listModel: model
                index: model.index
                nameFieldHeaderId: 2
            }
        }
    }

    Component {
        id: delegateComponent
        ListMenuLineDelegate { width: 600; nameFieldHeaderId: 0 }
    }

    Component {
        id: leftMenuComponent
        ListLeftMenu {
            width: 225
            height: 500
            listDelegate: LeftMenuListItem {
                listItem: model.data
                isToggled: ListView.isCurrentItem
            }
        }
    }

    Component {
        id: editMenuComponent
        ListEditMenu { width: 600; height: 400 }
    }

    Component {
        id: leftItemComponent
        LeftMenuListItem { width: 225; isEditable: true }
    }

    SignalSpy { id: spy }

    function listOf(models, type) {
        return models.appendRow({ "displayString": "list", "type": type })
    }

    function headerVisible(menu, index) {
        return menu.headerRepeater.itemAt(index).visible
    }

    function test_sortFollowsListType_data() {
        return [
            { tag: "All", type: all, role: "display", official: false, slot: false },
            { tag: "Official", type: official, role: "id", official: true, slot: false },
            { tag: "Official2", type: official2, role: "display", official: true, slot: false },
            { tag: "Device", type: device, role: "indexInDevice", official: false, slot: true },
            { tag: "Games", type: games, role: "associatedGameId", official: false, slot: false },
            { tag: "Custom", type: custom, role: "display", official: false, slot: false }
        ]
    }

    function test_sortFollowsListType(data) {
        var lists = createTemporaryObject(modelComponent, testCase)
        var items = createTemporaryObject(modelComponent, testCase)
        var menu = createTemporaryObject(listMenuComponent, testCase, { "currentModel": items })
        menu.currentList = listOf(lists, data.type)
        compare(menu.sortRole, data.role)
        compare(items.lastSortRole, data.role)
        compare(items.lastSortOrder, Qt.AscendingOrder)
        compare(headerVisible(menu, 0), data.official)
        compare(headerVisible(menu, 1), data.slot)
        verify(headerVisible(menu, 2))
    }

    function test_headerClicks() {
        var lists = createTemporaryObject(modelComponent, testCase)
        var items = createTemporaryObject(modelComponent, testCase)
        var menu = createTemporaryObject(listMenuComponent, testCase, { "currentModel": items })
        menu.currentList = listOf(lists, device)
        compare(items.lastSortRole, "indexInDevice")

        // Another column sorts in its own order; clicking the current one turns it round, and a
        // second click brings the first order back.
        menu.headerRepeater.itemAt(2).clicked()
        compare(items.lastSortRole, "display")
        compare(items.lastSortOrder, Qt.AscendingOrder)
        menu.headerRepeater.itemAt(2).clicked()
        compare(items.lastSortOrder, Qt.DescendingOrder)
        menu.headerRepeater.itemAt(2).clicked()
        compare(items.lastSortOrder, Qt.AscendingOrder)
        menu.headerRepeater.itemAt(1).clicked()
        compare(items.lastSortRole, "indexInDevice")
        compare(items.lastSortOrder, Qt.AscendingOrder)
        menu.headerRepeater.itemAt(1).clicked()
        compare(items.lastSortOrder, Qt.DescendingOrder)
        verify(menu.headerRepeater.itemAt(1).sortArrowVisible)
        verify(!menu.headerRepeater.itemAt(2).sortArrowVisible)

        // Once chosen, the column stays for every list.
        menu.currentList = listOf(lists, official)
        compare(items.lastSortRole, "indexInDevice")
    }

    function menuEntries(row) {
        var shown = []
        var items = row.contextMenu.items
        for (var i = 0; i < items.length; ++i) {
            if (items[i].visible && items[i].text !== undefined && items[i].text !== "")
                shown.push(items[i].text + (items[i].enabled ? "" : " (disabled)"))
        }
        return shown
    }

    function test_contextMenu_data() {
        return [
            { tag: "local sound in a custom list", list: custom, row: {}, official: false,
              entries: ["Rename", "Delete", "Duplicate", "Add to list", "Remove from list", "Copy on hard drive...", "More informations"] },
            { tag: "official sound", list: official, row: {}, official: true,
              entries: ["Duplicate", "More informations"] },
            { tag: "official sound on an instrument", list: device, row: { "isLocal": false, "isOnDevice": true }, official: true,
              entries: ["Delete", "More informations"] },
            { tag: "sound on an instrument", list: device, row: { "isLocal": false, "isOnDevice": true }, official: false,
              entries: ["Rename", "Delete", "Copy on di-zorurev", "Add to list", "Copy on hard drive...", "More informations"] },
            { tag: "empty slot", list: device, row: { "isEmpty": true, "isLocal": false, "isOnDevice": true }, official: false,
              entries: [] },
            { tag: "incompatible", list: all, row: { "isCompatible": false }, official: false,
              entries: ["Delete"] },
            { tag: "part of a game", list: custom, row: { "associatedGameId": 4 }, official: false,
              entries: ["Duplicate", "More informations"] },
            { tag: "with an update", list: all, row: { "isUpdatable": true }, official: false,
              entries: ["Rename", "Delete", "Duplicate", "Add to list", "Copy on hard drive...", "More informations", "Update"] }
        ]
    }

    function test_contextMenu(data) {
        var lists = createTemporaryObject(modelComponent, testCase)
        var items = createTemporaryObject(modelComponent, testCase)
        var props = { "displayString": "Grand piano" }
        for (var key in data.row)
            props[key] = data.row[key]
        var row = items.appendRow(props)
        var line = createTemporaryObject(delegateComponent, testCase, {
            "listModel": { "data": row }, "currentList": listOf(lists, data.list), "isOfficial": data.official })
        compare(menuEntries(line), data.entries)
    }

    function test_titles_data() {
        return [
            { tag: "plain", row: { "displayString": "Organ" }, title: "Organ" },
            { tag: "no name", row: { "displayString": "" }, title: "no name" },
            { tag: "null", row: { "displayString": "Organ", "isNull": true }, title: "Organ (error)" },
            { tag: "incompatible", row: { "displayString": "Organ", "isCompatible": false }, title: "Organ (not compatible)" },
            { tag: "empty slot on an instrument", row: { "displayString": "Organ", "isEmpty": true, "isOnDevice": true }, title: "empty" },
            { tag: "empty elsewhere", row: { "displayString": "Organ", "isEmpty": true }, title: "Organ (empty)" }
        ]
    }

    function test_titles(data) {
        var items = createTemporaryObject(modelComponent, testCase)
        var line = createTemporaryObject(delegateComponent, testCase, { "listModel": { "data": items.appendRow(data.row) } })
        compare(line.title, data.title)
        var noRow = createTemporaryObject(delegateComponent, testCase, { "listModel": null })
        compare(noRow.title, "error")
    }

    function test_renameEmitsOnlyRealChanges() {
        var items = createTemporaryObject(modelComponent, testCase)
        var lists = createTemporaryObject(modelComponent, testCase)
        var line = createTemporaryObject(delegateComponent, testCase, {
            "listModel": { "data": items.appendRow({ "displayString": "Organ" }) }, "currentList": listOf(lists, custom) })
        spy.clear()
        spy.target = line
        spy.signalName = "renameLine"
        line.rename()
        verify(line.isRenaming)
        keyClick(Qt.Key_Return)
        verify(!line.isRenaming)
        compare(spy.count, 0)
        line.rename()
        keySequence("ctrl+a")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        compare(spy.count, 0)
        line.rename()
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "Organ2")
    }

    function test_keyboardNeedsAClickedRow() {
        var lists = createTemporaryObject(modelComponent, testCase)
        var items = createTemporaryObject(modelComponent, testCase)
        for (var i = 0; i < 4; ++i)
            items.appendRow({ "displayString": "Sound " + i, "isValid": true })
        var menu = createTemporaryObject(listMenuComponent, testCase, { "currentModel": items })
        menu.currentList = listOf(lists, all)
        waitForRendering(menu)
        var view = menu.playlistsView
        spy.clear()
        spy.target = view
        spy.signalName = "renameLine"
        view.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_F2)
        compare(items.selection, [])
        compare(spy.count, 0)

        // After a click the keys work from the clicked row.
        items.select(1)
        view.rowClicked(1)
        keyClick(Qt.Key_Down)
        compare(items.selection, [2])
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(items.selection, [3])
        keyClick(Qt.Key_Up)
        compare(items.selection, [2])
        keyClick(Qt.Key_F2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 2)
        // F2 opens the rename field of that row, with the keys; Escape closes it and gives them
        // back to the list.
        var field = findChild(view.itemAtIndex(2), "renameField")
        verify(field)
        tryVerify(function() { return field.visible && field.activeFocus })
        compare(field.text, "Sound 2")
        keyClick(Qt.Key_Escape)
        verify(!field.visible)
        tryVerify(function() { return view.activeFocus })

        // Ctrl+A selects the valid rows; Delete hands the selection over.
        items.rowAt(0).isCompatible = false
        keySequence("ctrl+a")
        compare(items.selection, [1, 2, 3])
        var deletes = createTemporaryObject(spyComponent, testCase, { "target": menu, "signalName": "deleteLines" })
        keyClick(Qt.Key_Delete)
        compare(deletes.count, 1)
        compare(deletes.signalArguments[0][0], [1, 2, 3])
    }

    Component { id: spyComponent; SignalSpy {} }

    function test_leftMenuSelectionAfterRemoval() {
        var defaults = createTemporaryObject(modelComponent, testCase)
        var customs = createTemporaryObject(modelComponent, testCase)
        defaults.appendRow({ "displayString": "All", "type": all })
        defaults.appendRow({ "displayString": "Official", "type": official })
        defaults.appendRow({ "displayString": "My instrument", "type": device })
        var menu = createTemporaryObject(leftMenuComponent, testCase, { "defaultListModel": defaults, "listModel": customs })
        menu.selectDefaultLine()
        compare(menu.defaultView.currentIndex, 0)

        // A list created alone becomes current.
        customs.appendRow({ "displayString": "Favourites", "type": custom })
        tryCompare(menu.customView, "currentIndex", 0)
        compare(menu.defaultView.currentIndex, -1)
        compare(menu.currentList.displayString, "Favourites")

        // Removing the only custom list selects the first default list.
        customs.removeRowsAt(0, 1)
        tryCompare(menu.defaultView, "currentIndex", 0)
        compare(menu.customView.currentIndex, -1)

        // Removing the current last default list selects the one before it.
        menu.defaultView.currentIndex = 2
        defaults.removeRowsAt(2, 1)
        tryCompare(menu.defaultView, "currentIndex", 1)

        // Removing the current row elsewhere tells the row that took its place.
        defaults.appendRow({ "displayString": "Another instrument", "type": device })
        tryCompare(menu.defaultView, "currentIndex", 2)
        menu.defaultView.currentIndex = 1
        var selections = createTemporaryObject(spyComponent, testCase, { "target": menu, "signalName": "defaultListSelectionChanged" })
        defaults.removeRowsAt(1, 1)
        tryVerify(function () { return selections.count >= 1 })
        compare(menu.defaultView.currentIndex, 1)
        compare(selections.signalArguments[selections.count - 1][0], 1)

        // Several rows removed at once: back to the first default list.
        defaults.appendRow({ "displayString": "Third", "type": device })
        defaults.appendRow({ "displayString": "Fourth", "type": device })
        tryCompare(menu.defaultView, "currentIndex", 3)
        defaults.removeRowsAt(1, 2)
        tryCompare(menu.defaultView, "currentIndex", 0)
    }

    function test_leftMenuPartsAreExclusive() {
        var defaults = createTemporaryObject(modelComponent, testCase)
        var customs = createTemporaryObject(modelComponent, testCase)
        defaults.appendRow({ "displayString": "All", "type": all })
        customs.appendRow({ "displayString": "Live", "type": custom })
        customs.appendRow({ "displayString": "Drums", "type": custom })
        var menu = createTemporaryObject(leftMenuComponent, testCase, { "defaultListModel": defaults, "listModel": customs })
        menu.selectDefaultLine()
        menu.customView.currentIndex = 1
        compare(menu.defaultView.currentIndex, -1)
        compare(menu.currentList.displayString, "Drums")
        menu.selectDefaultLine()
        compare(menu.customView.currentIndex, -1)
        compare(menu.currentList.displayString, "All")
    }

    function test_leftItemRename() {
        var item = createTemporaryObject(leftItemComponent, testCase, { "text": "Live" })
        var renamed = createTemporaryObject(spyComponent, testCase, { "target": item, "signalName": "renameList" })
        item.rename()
        keyClick(Qt.Key_Return)
        item.rename()
        keySequence("ctrl+a")
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Return)
        compare(renamed.count, 0)
        item.rename()
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_Return)
        compare(renamed.count, 1)
        compare(renamed.signalArguments[0][0], "Lives")
    }

    // Another program's window: no dialogue of the test's window.
    Component { id: otherWindowComponent; Window { width: 120; height: 80; transientParent: null } }

    // Another window taking the keys while a name is typed (another program, the row's menu
    // closing) neither takes the name nor drops it: the field has the keys again with the window.
    function test_renameOutlivesTheWindowLosingTheKeys_data() {
        return [
            { tag: "row", signalName: "renameLine" },
            { tag: "list", signalName: "renameList" }
        ]
    }

    function test_renameOutlivesTheWindowLosingTheKeys(data) {
        var renaming
        if (data.tag === "row") {
            var items = createTemporaryObject(modelComponent, testCase)
            var lists = createTemporaryObject(modelComponent, testCase)
            renaming = createTemporaryObject(delegateComponent, testCase, {
                "listModel": { "data": items.appendRow({ "displayString": "Organ" }) }, "currentList": listOf(lists, custom) })
        } else {
            renaming = createTemporaryObject(leftItemComponent, testCase, { "text": "Organ" })
        }
        var renamed = createTemporaryObject(spyComponent, testCase, { "target": renaming, "signalName": data.signalName })
        renaming.rename()
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_S)

        var other = createTemporaryObject(otherWindowComponent, null)
        other.show()
        other.requestActivate()
        tryVerify(function() { return !testCase.Window.active })
        verify(renaming.isRenaming)
        compare(renamed.count, 0)

        other.close()
        testCase.Window.window.requestActivate()
        tryVerify(function() { return testCase.Window.active })
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        verify(!renaming.isRenaming)
        compare(renamed.count, 1)
        compare(renamed.signalArguments[0][0], "Organs2")
    }

    function test_infoWindowStaysOpenWhenApplyFails() {
        var items = createTemporaryObject(modelComponent, testCase)
        var row = items.appendRow({ "displayString": "Organ", "hasData": true, "isLocal": true })
        var applied = 0
        var result = false
        var edit = createTemporaryObject(editMenuComponent, testCase, {
            "model": row, "applyChanges": function () { applied++; return result } })
        var closed = createTemporaryObject(spyComponent, testCase, { "target": edit, "signalName": "close" })
        verify(edit.okShown)
        edit.pressOk()
        compare(applied, 1)
        compare(closed.count, 0)
        result = true
        edit.pressOk()
        compare(closed.count, 1)

        // Without a row there is nothing to apply: Ok closes.
        var empty = createTemporaryObject(editMenuComponent, testCase, { "model": null })
        var emptyClosed = createTemporaryObject(spyComponent, testCase, { "target": empty, "signalName": "close" })
        empty.pressOk()
        compare(emptyClosed.count, 1)
    }

    Component {
        id: carriedComponent
        QtObject {
            property var log: null
            Component.onDestruction: if (log) log.push("destroyed")
        }
    }

    function test_dragCarriesRowsAndReleasesThem() {
        var items = createTemporaryObject(modelComponent, testCase)
        var lists = createTemporaryObject(modelComponent, testCase)
        var line = createTemporaryObject(delegateComponent, testCase, {
            "listModel": { "data": items.appendRow({ "displayString": "Organ" }) }, "currentList": listOf(lists, all),
            "onDraggedParent": testCase })
        waitForRendering(line)
        var log = []
        line.dragged.connect(function () {
            log.push("dragged")
            line.ghost.draggedObjects = [carriedComponent.createObject(null, { "log": log })]
        })
        mousePress(line, 100, 15)
        for (var i = 1; i <= 10; ++i)
            mouseMove(line, 100 + 5 * i, 15 + 8 * i)
        compare(line.ghost.state, "dragged")
        compare(line.ghost.parent, testCase)
        mouseRelease(line, 150, 95)
        // Nothing took the drop: the ghost glides home and lets go of what it carried.
        tryCompare(line.ghost, "state", "", 2000)
        compare(line.ghost.parent, line)
        compare(line.ghost.draggedObjects.length, 0)
        tryVerify(function () { gc(); return log.indexOf("destroyed") !== -1 })
        compare(log[0], "dragged")
    }
}
