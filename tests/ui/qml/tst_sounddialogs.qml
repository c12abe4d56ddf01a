import QtQuick 2.15
import QtTest 1.2
import CppClasses 1.0
import "qrc:/Modals"
import "qrc:/Keyboards"
import "qrc:/Sound/SoundDrops.js" as Drops

// The ze-vorod page's dialogs and drops with fake modals and rows.
TestCase {
    id: testCase
    name: "SoundDialogs"
    width: 1300
    height: 900
    when: windowShown
    visible: true

    // What the views read of a ModalWindow, and what they write back.
    Component {
        id: fakeModal
        QtObject {
            property bool busy: false
            property bool hasApplyToAllCheckBox: false
            property string dontShowAgainText: ""
            property bool hasDontShowAgainCheckBox: false
            property var buttons: []
            property int defaultButton: -1
            property string title: ""
            property var bodyData: ({})
            property var footerData: ({})
            property int iconType: 3
            property bool enabled: true
            property int maxProgressValue: -1
            property int progress: 0
            property var outData: ({})
            property int clicked: -1
            function setOutData(data) { outData = data }
            function clickFromView(id) { clicked = id }
            function setApplyToAll(v) {}
            function setDontShowAgain(v) {}
        }
    }
    Component {
        id: fakeRow
        QtObject {
            property bool isNull: false
            property bool isEmpty: false
            property bool isCompatible: true
            property bool isValid: !isNull && !isEmpty && isCompatible
            property bool isUpdatable: false
            property string displayString: ""
            property int userID: 5
            property int instrVersion: 1
        }
    }
    Component { id: checkBoxesView; CheckBoxesModal {} }
    Component { id: soundChoiceView; SelectSoundFromListModal {} }
    Component { id: slotView; SelectKeyboardSlotModal { width: 1200; height: 700 } }
    Component { id: slotKeyboards; SlotKeyboards { width: 900; height: 500 } }

    function rows(specs) {
        var list = []
        for (var i = 0; i < specs.length; ++i)
            list.push(createTemporaryObject(fakeRow, testCase, specs[i]))
        return list
    }

    function test_checkBoxesStartAsAskedAndReportEveryBox() {
        var cpp = createTemporaryObject(fakeModal, testCase, {
            "buttons": ["Yes", "No"],
            "bodyData": { "description": "Pick", "model": ["a <b>bold</b>", "b", "c"],
                          "checkedByDefaultList": [true] } })
        var view = createTemporaryObject(checkBoxesView, testCase, { "cppObj": cpp })
        tryCompare(cpp.outData, "result", [true, false, false])
        var box = findChild(view, "checkBox1")
        verify(box)
        mouseClick(box)
        tryCompare(cpp.outData, "result", [true, true, false])
    }

    function test_soundChoiceLabelsAndEmptyList() {
        var cpp = createTemporaryObject(fakeModal, testCase, {
            "bodyData": { "description": "d", "emptyDescription": "none",
                          "model": rows([{ "displayString": "Piano", "instrVersion": 4 }]) } })
        var view = createTemporaryObject(soundChoiceView, testCase, { "cppObj": cpp })
        compare(view.itemLabel(view.bodyData.model[0]), "Piano (v4)")
        compare(view.buttonTexts.length, 2)
        verify(cpp.outData.selectedList === view.bodyData.model[0])

        var empty = createTemporaryObject(fakeModal, testCase, { "bodyData": { "emptyDescription": "none", "model": [] } })
        var emptyView = createTemporaryObject(soundChoiceView, testCase, { "cppObj": empty })
        compare(emptyView.buttonTexts.length, 1)
        verify(empty.outData.selectedList === null)
    }

    function test_slotDialogSelection() {
        var items = []
        for (var i = 0; i < 1024; ++i)
            items.push(null)
        var cpp = createTemporaryObject(fakeModal, testCase, {
            "iconType": 3,
            "bodyData": { "keyboardType": 2, "itemList": items, "displayString": "Bass", "defaultSlot": -1 } })
        var view = createTemporaryObject(slotView, testCase, { "cppObj": cpp })
        compare(view.title, "Where do you want to put the ze-vorod Bass?")
        compare(cpp.outData.location, -1)
        verify(!view.isButtonEnabled(0))
        verify(view.isButtonEnabled(1))
        view.select(0)
        compare(cpp.outData.location, 0)
        verify(view.isButtonEnabled(0))
        compare(view.slotText(3), "error")

        cpp.iconType = 4
        compare(view.title, "Where do you want to put the ky-music Bass?")
        cpp.iconType = 2
        compare(view.title, "")
    }

    // Keys show their slot's row: green official, orange the user's, white empty.
    function test_keysColouredByRow() {
        var slotRows = rows([{ "displayString": "Official", "userID": 1 }, { "displayString": "Mine" },
                             { "isEmpty": true }])
        var view = createTemporaryObject(slotKeyboards, testCase, { "deviceType": 2, "slotRows": slotRows })
        var right = view.children[0].children[0]
        var colours = {}
        var keys = right.layout.keys
        for (var i = 0; i < keys.length; ++i)
            colours[keys[i].keyId] = keys[i].color
        compare(colours[0], HexagonalKey.Green)
        compare(colours[1], HexagonalKey.Orange)
        compare(colours[2], HexagonalKey.White)
        // Page keys show no slot; page 1 starts at slot 49 on an S.
        view.page = 1
        keys = view.children[0].children[0].layout.keys
        var ids = []
        for (var k = 0; k < keys.length; ++k)
            ids.push(keys[k].keyId)
        verify(ids.indexOf(49) !== -1)
        verify(ids.indexOf(0) === -1)
    }

    function test_onlyKysoundFilesAreTaken_data() {
        return [
            { tag: "two files", urls: ["file:///a/one.kysound", "file:///a/two.kysound"], taken: 2 },
            { tag: "capitals", urls: ["file:///a/one.KYSOUND"], taken: 0 },
            { tag: "a folder", urls: ["file:///a/folder"], taken: 0 },
            { tag: "mixed", urls: ["file:///a/one.kysound", "file:///a/s.wav"], taken: 0 },
            { tag: "bare suffix", urls: ["kysound"], taken: 0 }
        ]
    }
    function test_onlyKysoundFilesAreTaken(data) {
        compare(Drops.soundFiles({ "hasUrls": true, "urls": data.urls }).length, data.taken)
    }

    // What a drag over a list of the left column carries, and whether that list lights up.
    function rowDrag(row) {
        return { "hasUrls": false, "source": { "isListItem": true, "originalParent": { "listItem": row } } }
    }
    function test_listHighlight_data() {
        var own = { "isLocal": true, "userID": 5, "associatedGameId": 0 }
        var official = { "isLocal": true, "userID": 1, "associatedGameId": 0 }
        var game = { "isLocal": true, "userID": 5, "associatedGameId": 3 }
        var onInstrument = { "isLocal": false, "userID": 5, "associatedGameId": 0 }
        var files = { "hasUrls": true, "urls": ["file:///a/one.kysound"], "source": null }
        var list = { "hasUrls": false, "source": { "isList": true, "listItem": {} } }
        return [
            { tag: "custom, own row", type: 1, accepts: true, drag: rowDrag(own), lit: true },
            { tag: "custom, files", type: 1, accepts: true, drag: files, lit: true },
            { tag: "custom, a dragged list", type: 1, accepts: true, drag: list, lit: false },
            { tag: "custom, busy", type: 1, accepts: false, drag: rowDrag(own), lit: false },
            { tag: "instrument, own row", type: 4, accepts: true, drag: rowDrag(own), lit: true },
            { tag: "library, files", type: 2, accepts: true, drag: files, lit: true },
            { tag: "library, own row", type: 2, accepts: true, drag: rowDrag(own), lit: false },
            { tag: "library, official row", type: 2, accepts: true, drag: rowDrag(official), lit: true },
            { tag: "library, va-reze row", type: 2, accepts: true, drag: rowDrag(game), lit: true },
            { tag: "library, row of an instrument", type: 2, accepts: true, drag: rowDrag(onInstrument), lit: true },
            { tag: "official list, files", type: 3, accepts: true, drag: files, lit: false },
            { tag: "community list, files", type: 5, accepts: true, drag: files, lit: false }
        ]
    }
    function test_listHighlight(data) {
        compare(Drops.listHighlights(data.type, data.accepts, data.drag, null), data.lit)
    }

    // A dragged row carries the selection it belongs to; a key its slot's row on its instrument.
    function test_draggedRows() {
        var a = { "name": "a" }
        var b = { "name": "b" }
        var selected = { "isListItem": true, "originalParent": { "listItem": a, "draggedRows": function () { return [a, b] } } }
        compare(Drops.draggedRows({ "source": selected }, null).length, 2)
        var asked = []
        var manager = { "getSoundFromIndexInDeviceForQML": function (slot, serial) { asked.push([slot, serial]); return a } }
        var key = { "isHexagonalKey": true,
                    "originalParent": { "keyData": { "keyId": 52 }, "currentList": { "deviceSerialNumber": "S1" } } }
        compare(Drops.draggedRows({ "source": key }, manager), [a])
        compare(asked, [[52, "S1"]])
        compare(Drops.draggedRows({ "source": null }, manager), [])
    }
}
