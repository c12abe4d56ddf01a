import QtQuick 2.15
import QtTest 1.2
import "qrc:/Modals"
import "qrc:/Music"
import "qrc:/Music/MusicDrops.js" as MusicDrops
import "qrc:/Sound/SoundDrops.js" as SoundDrops

// Drops on the ky-music page (files, keys and rows on a list or a key), the import entry of
// the page's menu, and the slot dialog a music is placed with.
TestCase {
    id: testCase
    name: "MusicDrops"
    width: 1200
    height: 760
    when: windowShown
    visible: true

    // Records what the page asks of the manager.
    Component {
        id: fakeManager
        QtObject {
            property var calls: []
            function record(name, args) { var c = calls.slice(); c.push([name].concat(args)); calls = c }
            function importMusicsFromFiles(urls, list, location) { record("import", [urls.length, location]) }
            function addMusicsToList(rows, list, location) {
                var names = []
                for (var i = 0; i < rows.length; ++i)
                    names.push(rows[i].displayString)
                record("add", [names.join(","), location])
            }
            function moveMusicInDevice(source, dest, serial) { record("move", [source, dest, serial]) }
            function getMusicFromIndexInDeviceForQML(slot, serial) { return keyRow }
            property var keyRow: null
        }
    }
    Component {
        id: fakeRow
        QtObject {
            property string displayString: ""
            property bool isKyGame: false
            property bool inList: false
            property bool isEmpty: false
            property bool isOnDevice: false
            property string deviceSerialNumber: ""
            property int indexInDevice: -1
            function isInList(list) { return inList }
        }
    }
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
            property int iconType: 4
            property bool enabled: true
            property int maxProgressValue: -1
            property int progress: 0
            property var outData: ({})
            function setOutData(data) { outData = data }
            function clickFromView(id) {}
            function setApplyToAll(v) {}
            function setDontShowAgain(v) {}
        }
    }
    Component { id: checkBoxesView; CheckBoxesModal { width: 900; height: 400 } }
    Component { id: slotView; SelectKeyboardSlotModal { width: 1150; height: 700 } }
    Component { id: pageComponent; MusicMenu { width: 1000; height: 700 } }

    function row(props) { return createTemporaryObject(fakeRow, testCase, props) }
    function rowDrag(rows) {
        return { "hasUrls": false, "urls": [],
                 "source": { "isListItem": true, "originalParent": { "draggedRows": function () { return rows } } } }
    }
    function keyDrag(slot, list) {
        return { "hasUrls": false, "urls": [],
                 "source": { "isHexagonalKey": true, "originalParent": { "keyData": { "keyId": slot }, "currentList": list } } }
    }
    function fileDrag(names) {
        var urls = []
        for (var i = 0; i < names.length; ++i)
            urls.push("file:///tmp/" + names[i])
        return { "hasUrls": true, "urls": urls, "source": null }
    }

    // A drop on a list of the left column: va-rezes and rows it holds stay out, except on
    // an instrument; files go whole to the import.
    function test_dropOnList_data() {
        return [
            { tag: "custom list", type: 1, expected: [["add", "plain", -1]] },
            { tag: "My ky-musics", type: 2, expected: [["add", "plain", -1]] },
            { tag: "instrument", type: 4, expected: [["add", "plain,game,held", -1]] },
            { tag: "community list", type: 5, expected: [] },
        ]
    }
    function test_dropOnList(data) {
        var manager = createTemporaryObject(fakeManager, testCase)
        var list = { "type": data.type, "deviceSerialNumber": "SN" }
        var rows = [row({ "displayString": "plain" }), row({ "displayString": "game", "isKyGame": true }),
                    row({ "displayString": "held", "inList": data.type !== 4 })]
        MusicDrops.dropOnList(rowDrag(rows), list, manager)
        compare(manager.calls, data.expected)
        manager.calls = []
        MusicDrops.dropOnList(fileDrag(["a.kymusic", "b.kygame"]), list, manager)
        compare(manager.calls.length, data.type === 5 ? 0 : 1)
    }

    // A drop on one key: files and foreign rows go to that slot, the instrument's own keys
    // and rows move.
    function test_dropOnSlot_data() {
        return [
            { tag: "files", drop: "files", expected: [["import", 2, 7]] },
            { tag: "another key", drop: "key3", expected: [["move", 3, 7, "SN"]] },
            { tag: "the same key", drop: "key7", expected: [] },
            { tag: "a row of this instrument", drop: "ownRow", expected: [["move", 12, 7, "SN"]] },
            { tag: "library rows, va-reze included", drop: "rows", expected: [["add", "plain,game", 7]] },
        ]
    }
    function test_dropOnSlot(data) {
        var manager = createTemporaryObject(fakeManager, testCase)
        var list = { "type": 4, "deviceSerialNumber": "SN" }
        var drop
        if (data.drop === "files")
            drop = fileDrag(["a.kymusic", "b.kymusic"])
        else if (data.drop === "key3")
            drop = keyDrag(3, list)
        else if (data.drop === "key7")
            drop = keyDrag(7, list)
        else if (data.drop === "ownRow")
            drop = rowDrag([row({ "displayString": "own", "isOnDevice": true, "deviceSerialNumber": "SN", "indexInDevice": 12 })])
        else
            drop = rowDrag([row({ "displayString": "plain" }), row({ "displayString": "game", "isKyGame": true })])
        MusicDrops.dropOnSlot(7, drop, list, manager)
        compare(manager.calls, data.expected)
    }

    // The music list takes dropped files only when every one is a ky-music.
    function test_musicFiles() {
        compare(MusicDrops.musicFiles(fileDrag(["a.kymusic", "b.kymusic"])).length, 2)
        compare(MusicDrops.musicFiles(fileDrag(["a.kymusic", "b.kygame"])).length, 0)
        compare(MusicDrops.musicFiles(fileDrag(["a.KYMUSIC"])).length, 0)
    }

    // A drop event's urls is a view on the drop: each reading of it, or of one of its elements,
    // builds the whole list again; getDataAsString gives the list once, as the drop carries it.
    // However many files are dropped, a drop builds its list once, and the import gets them all.
    function countingDrop(count, suffix) {
        var lines = []
        for (var i = 0; i < count; ++i)
            lines.push("file:///tmp/f" + i + suffix)
        var drop = { "hasUrls": true, "source": null, "builds": 0 }
        function element(k) {
            return function () { drop.builds++; return lines[k] }
        }
        Object.defineProperty(drop, "urls", { get: function () {
            drop.builds++
            var view = { "length": lines.length }
            for (var e = 0; e < lines.length; ++e)
                Object.defineProperty(view, e, { get: element(e) })
            return view
        } })
        drop.getDataAsString = function (format) {
            drop.builds++
            return format === "text/uri-list" ? lines.join("\r\n") + "\r\n" : ""
        }
        return drop
    }
    function test_dropReadOnce_data() {
        return [
            { tag: "ky-musics on a list", suffix: ".kymusic" },
            { tag: "ky-musics on a key", suffix: ".kymusic" },
            { tag: "ze-vorods on the page", suffix: ".kysound" },
            { tag: "any files on a ze-vorod key", suffix: ".kymusic" },
        ]
    }
    function test_dropReadOnce(data) {
        var manager = createTemporaryObject(fakeManager, testCase)
        var drop = countingDrop(300, data.suffix)
        var taken = -1
        if (data.tag === "ky-musics on a list") {
            MusicDrops.dropOnList(drop, { "type": 2 }, manager)
            taken = manager.calls[0][1]
        } else if (data.tag === "ky-musics on a key") {
            MusicDrops.dropOnSlot(7, drop, { "type": 4, "deviceSerialNumber": "SN" }, manager)
            taken = manager.calls[0][1]
        } else if (data.tag === "ze-vorods on the page") {
            taken = SoundDrops.soundFiles(drop).length
        } else {
            taken = SoundDrops.allUrls(drop).length
        }
        compare(taken, 300)
        compare(drop.builds, 1)
        var urls = SoundDrops.allUrls(countingDrop(3, data.suffix))
        compare(urls, ["file:///tmp/f0" + data.suffix, "file:///tmp/f1" + data.suffix, "file:///tmp/f2" + data.suffix])
    }

    // The instrument page offers the import entry while its instrument is connected.
    function test_importEntry() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentList": testDeviceList })
        verify(page)
        verify(page.contextMenu)
        compare(page.contextMenu.items[0].text, "Import ky-musics from files...")
        compare(page.importAllowed, testDeviceList.deviceConnected === true)
    }

    // The question about the ze-vorods a bundle carries, labelled as the ze-vorod library
    // words them: names shown as written, the status in red.
    function test_integrateQuestionShot() {
        var cpp = createTemporaryObject(fakeModal, testCase, {
            "buttons": ["Yes", "No"], "iconType": 4,
            "title": "The ky-music file <b>.kymusic contains integrated ze-vorods. Do you want to add them in your library?",
            "bodyData": { "description": "Check the ze-vorods that you want to import. They will be put in the \"My ze-vorods\" list.",
                          "model": ["Known (v2) <span style=\"color: red; font-style: italic;\">-> you already have this ze-vorod</span> ",
                                    "&lt;i&gt;Fresh&lt;/i&gt; (v1)"],
                          "checkedByDefaultList": [false, true] } })
        var view = createTemporaryObject(checkBoxesView, testCase, { "cppObj": cpp })
        verify(view)
        tryCompare(cpp.outData, "result", [false, true])
        wait(300)
        try {
            grabImage(view).save(screenshotDir + "/music-integrate-question.png")
        } catch (e) {
            console.log("screenshot not taken: " + e)
        }
    }

    // The slot dialog for a music dropped without a key: the instrument's slots, the ones
    // already given in this transfer shown taken.
    function test_slotDialogShot() {
        var items = MusicManager.getMusicsInDeviceForQML(testDeviceList.deviceSerialNumber)
        var cpp = createTemporaryObject(fakeModal, testCase, {
            "buttons": ["Ok", "Cancel"],
            "bodyData": { "keyboardType": testDeviceList.deviceType, "itemList": items,
                          "displayString": "<b>Dropped</b>", "defaultSlot": -1 } })
        var view = createTemporaryObject(slotView, testCase, { "cppObj": cpp })
        verify(view)
        compare(view.title, "Where do you want to put the ky-music <b>Dropped</b>?")
        verify(!view.isButtonEnabled(0))
        view.select(5)
        compare(cpp.outData.location, 5)
        verify(view.isButtonEnabled(0))
        wait(300)
        try {
            grabImage(view).save(screenshotDir + "/music-slot-dialog.png")
        } catch (e) {
            console.log("screenshot not taken: " + e)
        }
    }
}
