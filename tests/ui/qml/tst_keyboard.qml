import QtQuick 2.15
import QtTest 1.2
import CppClasses 1.0
import "qrc:/Keyboards"

TestCase {
    id: testCase
    name: "KeyboardViews"
    width: 1200
    height: 800
    when: windowShown
    visible: true

    Component {
        id: keyboardComponent
        Keyboard { height: 400 }
    }
    Component {
        id: slotComponent
        SlotKeyboards { width: 900; height: 600 }
    }
    Component { id: spyComponent; SignalSpy {} }
    Component {
        id: draggedComponent
        Item {
            width: 4
            height: 4
            Drag.hotSpot.x: 2
            Drag.hotSpot.y: 2
        }
    }

    function keyItem(view, keyId) {
        var children = view.children
        for (var i = 0; i < children.length; ++i) {
            if (children[i].keyData && children[i].keyData.keyId === keyId)
                return children[i]
        }
        return null
    }

    function keyItems(view) {
        var keys = []
        for (var i = 0; i < view.children.length; ++i) {
            if (view.children[i].isHexagonalKey)
                keys.push(view.children[i])
        }
        return keys
    }

    function test_emptyViewShowsNothing() {
        var view = createTemporaryObject(keyboardComponent, testCase)
        compare(keyItems(view).length, 0)
        compare(view.implicitWidth, 0)
        view.layout = null
        compare(keyItems(view).length, 0)
        compare(view.radius, 0)
    }

    function test_clickReportsTheKey() {
        var view = createTemporaryObject(keyboardComponent, testCase, { "layout": KeyboardLayouts.rightKeyboardSLayout() })
        waitForRendering(view)
        var clicks = createTemporaryObject(spyComponent, testCase, { "target": view, "signalName": "keyClicked" })
        var key = keyItem(view, 4)
        verify(key)
        mouseClick(key, key.width / 2, key.height / 2, Qt.RightButton, Qt.ShiftModifier)
        compare(clicks.count, 1)
        compare(clicks.signalArguments[0][0], 4)
        compare(clicks.signalArguments[0][1], Qt.RightButton)
        compare(clicks.signalArguments[0][2], Qt.ShiftModifier)
        // The sides of the key's square are not the key.
        mouseClick(key, 1, key.height / 2)
        compare(clicks.count, 1)
    }

    function test_selectionAndNames() {
        var view = createTemporaryObject(keyboardComponent, testCase, {
            "layout": KeyboardLayouts.loopsLayout(), "selectedKeys": [2, 5], "showNames": false })
        verify(keyItem(view, 2).selected)
        verify(keyItem(view, 5).selected)
        verify(!keyItem(view, 3).selected)
        compare(keyItem(view, 2).name, "")
        view.showNames = true
        compare(keyItem(view, 2).name, "1.3")
    }

    function test_exclusiveDoubleClick() {
        var view = createTemporaryObject(keyboardComponent, testCase, {
            "layout": KeyboardLayouts.loopsSLayout(), "keysDoubleClickable": true, "keysExclusiveDoubleClick": true })
        waitForRendering(view)
        var clicks = createTemporaryObject(spyComponent, testCase, { "target": view, "signalName": "keyClicked" })
        var doubles = createTemporaryObject(spyComponent, testCase, { "target": view, "signalName": "keyDoubleClicked" })
        var key = keyItem(view, 0)
        mouseClick(key)
        compare(clicks.count, 0)
        tryCompare(clicks, "count", 1)
        mouseClick(key)
        mouseClick(key)
        compare(doubles.count, 1)
        wait(300)
        compare(clicks.count, 1)
    }

    function test_dropOnlyInsideTheHexagon() {
        var view = createTemporaryObject(keyboardComponent, testCase, { "layout": KeyboardLayouts.loopsSLayout() })
        waitForRendering(view)
        var drops = []
        view.keyDropped.connect(function (id, drop) { drops.push(id) })
        var key = keyItem(view, 1)
        var dragged = createTemporaryObject(draggedComponent, testCase)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)

        // A corner of the key's square lies outside the hexagon.
        var corner = key.mapToItem(testCase, 1, 1)
        dragged.x = corner.x - 2
        dragged.y = corner.y - 2
        dragged.Drag.active = true
        compare(dragged.Drag.drop(), Qt.IgnoreAction)
        compare(drops, [])
        verify(!key.hovered)

        var centre = key.mapToItem(testCase, key.width / 2, key.height / 2)
        dragged.x = centre.x - 2
        dragged.y = centre.y - 2
        dragged.Drag.active = true
        verify(key.hovered)
        // Whether a drop inside is taken is the page's decision; the view only reports it.
        dragged.Drag.drop()
        compare(drops, [1])
        verify(!key.hovered)
    }

    function test_verticalOffsets() {
        var upper = createTemporaryObject(keyboardComponent, testCase, { "layout": KeyboardLayouts.leftKeyboardLayout(), "verticalOffset": -1 })
        var lower = createTemporaryObject(keyboardComponent, testCase, { "layout": KeyboardLayouts.leftKeyboardLayout(), "verticalOffset": 1 })
        compare(lower.radius, upper.radius)
        fuzzyCompare(keyItem(lower, 10).y - keyItem(upper, 10).y, upper.ySpacing / 2, 1e-6)
    }

    // Slot keyboards that are not shown (a page behind a question, or without an instrument)
    // build no keys; they are built when shown, with what changed meanwhile.
    function test_hiddenSlotKeyboardsBuildWhenShown() {
        var slots = createTemporaryObject(slotComponent, testCase, { "visible": false, "deviceType": 2 })
        var left = slots.children[0].children[1]
        var right = slots.children[0].children[0]
        compare(keyItems(left).length, 0)
        compare(keyItems(right).length, 0)
        slots.page = 1
        compare(keyItems(left).length, 0)
        slots.visible = true
        verify(keyItems(left).length > 0)
        verify(keyItems(right).length > 0)
        compare(keyItem(left, -2).color, HexagonalKey.Red)
        compare(keyItem(left, -1).color, HexagonalKey.White)
        // Hidden again, it keeps what it shows.
        slots.visible = false
        verify(keyItems(left).length > 0)
    }

    function test_pageKeysTurnPages() {
        var slots = createTemporaryObject(slotComponent, testCase, { "deviceType": 2 })
        var left = slots.children[0].children[1]
        var right = slots.children[0].children[0]
        compare(keyItem(left, -1).name, "P1")
        compare(keyItem(left, -2).name, "P2")
        compare(keyItem(left, -3).name, "P3")
        compare(keyItem(left, -1).color, HexagonalKey.Red)
        var slotClicks = createTemporaryObject(spyComponent, testCase, { "target": slots, "signalName": "slotClicked" })

        waitForRendering(slots)
        var p2 = keyItem(left, -2)
        mouseClick(p2)
        compare(slots.page, 1)
        compare(slotClicks.count, 0)
        left = slots.children[0].children[1]
        right = slots.children[0].children[0]
        compare(keyItem(left, -2).color, HexagonalKey.Red)
        compare(keyItem(left, -1).color, HexagonalKey.White)
        verify(keyItem(right, 49) !== null)
        verify(keyItem(right, 74) !== null)
        verify(keyItem(left, 75) !== null)
        compare(keyItem(left, 97).name, "98")
        verify(keyItem(left, 98) === null)

        mouseClick(keyItem(right, 60))
        compare(slotClicks.count, 1)
        compare(slotClicks.signalArguments[0][0], 60)

        // Musics page on the left keyboard only, the current page key in green.
        slots.music = true
        compare(keyItem(left, -2).color, HexagonalKey.Green)
        compare(right.layout.keys.length, 0)
        verify(keyItem(left, 23) !== null)
        verify(keyItem(left, 45) !== null)
    }
}
