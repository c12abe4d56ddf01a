import QtQuick 2.15
import CppClasses 1.0
import "SlotPaging.js" as Paging

// The slots of one instrument on its keyboards, paged on the S and L models. Sounds use both
// keyboards, musics only the left one.
Item {
    id: root

    property int deviceType: Paging.TypeUnknown
    property bool music: false
    property int page: 0
    property var currentList: null
    property var selectedKeys: []
    // One row object per slot (a list, or a model with the role "data"): colours the keys.
    property var slotRows: null
    readonly property bool mirror: typeof MainManager !== "undefined" && MainManager !== null && MainManager.keyboardViewStyle === 1
    readonly property var names: Paging.layoutNames(deviceType, mirror)
    readonly property bool rightShown: !music

    signal slotClicked(int slot, int button, int modifiers)
    signal slotDoubleClicked(int slot)
    signal slotDropped(int slot, var drop)

    // The views' layouts are copies made for this view alone; each is released as soon as it
    // is replaced rather than left to the garbage collector with its keys.
    property var ownedLayouts: []

    function releaseLayouts(layouts) {
        for (var i = 0; i < layouts.length; ++i)
            layouts[i].destroy()
    }

    function rowAt(slot) {
        if (!slotRows)
            return null
        if (slotRows.length !== undefined)
            return slot < slotRows.length ? slotRows[slot] : null
        return slotRows.getDataForQml !== undefined && slot < slotRows.rowCount()
                ? slotRows.getDataForQml(slot, slot)[0] : null
    }

    // White for an empty or unreadable slot; sounds green when official, orange otherwise;
    // musics purple for a va-reze, red otherwise.
    function colourKeys(layout) {
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            var key = keys[i]
            if (key.keyId < 0)
                continue
            var row = rowAt(key.keyId)
            var valid = row !== null && row !== undefined && row.isValid === true
            key.draggable = valid
            key.updatable = valid && row.isUpdatable === true
            if (!valid)
                key.color = Paging.ColorWhite
            else if (music)
                key.color = row.isKyGame === true ? 16 : Paging.ColorRed
            else
                key.color = row.userID === 1 ? Paging.ColorGreen : 3
        }
        return layout
    }

    // A view that is not shown builds no keys (the page behind a question, a page without an
    // instrument): it is built when it is shown, from what it holds then.
    property bool outdated: true
    // Its properties are set one by one while it is made, each asking for a rebuild before the
    // one that hides it is set: it builds once made.
    property bool made: false
    onVisibleChanged: if (visible && outdated) rebuild()

    function rebuild() {
        if (!made || !visible) {
            outdated = true
            return
        }
        outdated = false
        // Read from the sources, not from bindings that may not have followed yet.
        var previous = ownedLayouts
        var layoutNames = Paging.layoutNames(deviceType, mirror)
        var left = colourKeys(Paging.applyPaging(KeyboardLayouts[layoutNames.left](), deviceType, true, page, music))
        var right = !music ? colourKeys(Paging.applyPaging(KeyboardLayouts[layoutNames.right](), deviceType, false,
                                                           page, music))
                           : KeyboardLayouts.emptyKeyboardLayout()
        leftView.layout = left
        rightView.layout = right
        ownedLayouts = [left, right]
        releaseLayouts(previous)
    }

    // Opening a slot may wait in an event loop of its own (reading it from the instrument), where
    // the redraw that follows the read would delete the double-clicked key under its running
    // handler: the slot is opened once that handler has returned.
    function openSlotLater(slot) {
        Qt.callLater(function () { root.slotDoubleClicked(slot) })
    }

    function handleClick(id, button, modifiers) {
        if (id < 0) {
            page = Paging.pageOfKeyId(id)
            return
        }
        slotClicked(id, button, modifiers)
    }

    onDeviceTypeChanged: rebuild()
    onMusicChanged: rebuild()
    onPageChanged: rebuild()
    onMirrorChanged: rebuild()
    onSlotRowsChanged: rebuild()
    Connections {
        target: root.slotRows && root.slotRows.length === undefined ? root.slotRows : null
        ignoreUnknownSignals: true
        function onDataChanged() { root.rebuild() }
        function onModelReset() { root.rebuild() }
    }
    Component.onCompleted: {
        made = true
        rebuild()
    }
    Component.onDestruction: {
        leftView.layout = null
        rightView.layout = null
        releaseLayouts(ownedLayouts)
        ownedLayouts = []
    }

    implicitWidth: row.implicitWidth + 40

    Row {
        id: row
        anchors.centerIn: parent
        height: parent.height - 20
        spacing: 20
        layoutDirection: root.names.rightFirst ? Qt.LeftToRight : Qt.RightToLeft

        Keyboard {
            id: rightView
            visible: root.rightShown
            height: parent.height
            width: implicitWidth
            verticalOffset: -1
            keysDoubleClickable: true
            currentList: root.currentList
            selectedKeys: root.selectedKeys
            onKeyClicked: root.handleClick(id, button, modifiers)
            onKeyDoubleClicked: root.openSlotLater(id)
            onKeyDropped: root.slotDropped(id, drop)
        }
        Keyboard {
            id: leftView
            height: parent.height
            width: implicitWidth
            verticalOffset: root.rightShown ? 1 : 0
            keysDoubleClickable: true
            currentList: root.currentList
            selectedKeys: root.selectedKeys
            onKeyClicked: root.handleClick(id, button, modifiers)
            onKeyDoubleClicked: if (id >= 0) root.openSlotLater(id)
            onKeyDropped: if (id >= 0) root.slotDropped(id, drop)
        }
    }
}
