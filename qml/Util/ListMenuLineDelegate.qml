import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"
import "Menus.js" as Menus

// One row of a library list: selection, renaming, dragging and the context menu.
Item {
    id: root
    // The rename field's reason, under it, lies over the rows below.
    z: isRenaming ? 1 : 0

    readonly property var listType: ({ "Custom": 1, "Shared": 5, "Device": 4 })

    property var listModel: null
    property var currentList: null
    property bool isSelected: false
    property int index: -1
    property bool isCopy: false
    property bool isOfficial: false
    property bool isKyGame: false
    property var beforeNameFieldsModel: []
    property var otherFieldsModel: []
    // -1 until the page names its name column: a cell sized by another column meanwhile (the
    // narrow "n°" of slot lists) would cut the name short.
    property int nameFieldHeaderId: -1
    property Repeater headerRepeater: null
    property int maxTitleLength: 32
    property Item onDraggedParent: parent
    property string contextMenuTitle
    property Component iconItem

    // The model the row is shown in: its selection is what a drag of a selected row carries.
    property var shownModel: null

    readonly property var listItem: listModel ? listModel.data : null
    readonly property alias ghost: ghost
    readonly property alias contextMenu: contextMenu
    readonly property bool isRenaming: renameLoader.item !== null && renameLoader.item.visible

    readonly property bool hasItem: listItem !== null && listItem !== undefined
    readonly property bool isNull: !hasItem || listItem.isNull === true
    readonly property bool isEmpty: hasItem && listItem.isEmpty === true
    readonly property bool isValid: hasItem && listItem.isValid === true
    readonly property int currentListType: currentList && currentList.type !== undefined ? currentList.type : 0
    readonly property bool isAssociatedToGame: hasItem && listItem.associatedGameId !== undefined && listItem.associatedGameId > 0
    readonly property bool isReadable: isValid && !isCopy
    readonly property bool isEditable: isReadable && !isOfficial && !isKyGame && !isAssociatedToGame
    property bool isRenamable: isEditable
    readonly property bool isAddable: isValid && !isOfficial && !isKyGame && !isAssociatedToGame
    readonly property bool isDuplicable: isValid && isLocalFile && !isCopy && !isKyGame
    readonly property bool isRemovable: !isNull && !isEmpty && (currentListType === listType.Custom || currentListType === listType.Shared)
                                        && !isOfficial && !isAssociatedToGame
    readonly property bool isDeletable: !isEmpty && !isAssociatedToGame && (!isOfficial || currentListType === listType.Device)
    readonly property bool isDraggable: isValid
    readonly property bool isCompatible: hasItem && listItem.isCompatible === true
    readonly property bool isLocalFile: hasItem && listItem.isLocal === true
    readonly property bool isNew: hasItem && listItem.isNew === true
    readonly property bool isUpdated: hasItem && listItem.isUpdated === true
    readonly property bool isUpdatable: hasItem && listItem.isUpdatable === true
    readonly property bool isOnDevice: hasItem && listItem.isOnDevice === true

    readonly property string title: {
        if (!hasItem || listItem.displayString === undefined)
            return qsTr("error")
        var name = listItem.displayString === "" ? qsTr("no name") : listItem.displayString
        if (listItem.isNull)
            return qsTr("%1 (error)").arg(name)
        if (!listItem.isCompatible)
            return qsTr("%1 (not compatible)").arg(name)
        if (listItem.isEmpty)
            return isOnDevice ? qsTr("empty") : qsTr("%1 (empty)").arg(name)
        return name
    }
    // A row of a list that cannot be used (an instrument's list while it is disconnected) is
    // drawn as an unreadable one; a dialogue that disables the whole window greys nothing.
    readonly property bool listUsable: !ListView.view || ListView.view.usable !== false
    readonly property bool isShownReadable: isReadable && (listUsable || isCopy)
    readonly property color foreground: (isCopy || isSelected) ? "white" : isShownReadable ? mainWindow.generalDarkColor : mainWindow.generalInactiveColor

    signal select()
    signal addToSelection()
    signal removeFromSelection()
    signal selectContinuous()
    signal rowClicked()
    signal renameLine(string newName)
    signal dragged()
    signal duplicate()
    signal addToLibrary()
    signal addToList()
    signal removeFromList()
    signal deleteLine()
    signal exportFile()
    signal openLineDetails()
    signal update()

    // The rows a drag of this row carries: the valid rows of the selection when the row is in
    // it, else the row.
    function draggedRows() {
        if (isSelected && shownModel && shownModel.selectedItems !== undefined) {
            var rows = []
            var items = shownModel.selectedItems
            for (var i = 0; i < items.length; ++i)
                if (items[i] && items[i].isValid === true)
                    rows.push(items[i])
            return rows
        }
        return listItem ? [listItem] : []
    }
    function selection() { return shownModel ? shownModel.selection : [] }

    // The row's menu, where it has an entry to offer (an empty slot has none).
    function popupMenu() {
        return Menus.popup(contextMenu)
    }

    function rename() {
        if (!isRenamable)
            return
        renameLoader.active = true
        renameLoader.item.start()
    }

    function headerWidth(headerId) {
        if (!headerRepeater || headerId < 0 || headerId >= headerRepeater.count)
            return 0
        var header = headerRepeater.itemAt(headerId)
        return header && header.visible ? header.width : 0
    }

    width: ListView.view ? Math.max(ListView.view.width, ListView.view.contentWidth) : 400
    height: 30
    opacity: isCopy ? 0.75 : 1

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: 2
        color: root.isCopy ? mainWindow.generalHoverColor
                           : root.isSelected ? (root.isShownReadable ? mainWindow.generalDarkColor : mainWindow.generalInactiveColor) : "transparent"
        border.width: root.isCopy ? 2 : 0
        border.color: mainWindow.generalDarkColor
    }

    MouseArea {
        id: rowArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        enabled: !root.isCopy
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                if (!root.isSelected) {
                    root.select()
                    root.rowClicked()
                }
                root.popupMenu()
                return
            }
            if (mouse.modifiers & Qt.ShiftModifier)
                root.selectContinuous()
            else if (mouse.modifiers & Qt.ControlModifier) {
                if (root.isSelected)
                    root.removeFromSelection()
                else
                    root.addToSelection()
            } else
                root.select()
            root.rowClicked()
        }
        // Anywhere on the row, as users expect of a list, not only on the name's text.
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton || !root.isReadable)
                return
            root.select()
            root.rowClicked()
            root.openLineDetails()
        }
    }

    Row {
        anchors.fill: parent

        Item {
            id: iconCell
            width: 30
            height: parent.height
            Loader {
                anchors.fill: parent
                sourceComponent: root.iconItem
                property color iconColor: root.foreground
            }
            Rectangle {
                visible: root.isUpdatable
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: root.height / 7
                width: 6
                height: 6
                radius: 3
                color: "red"
                KyTooltip { anchors.fill: parent; anchors.margins: -4; tooltip: qsTr("An update is available!") }
            }
        }

        Repeater {
            model: root.beforeNameFieldsModel
            KyLabel {
                readonly property var field: model.modelData !== undefined ? model.modelData : model
                width: root.headerWidth(field.headerId)
                visible: width > 0
                height: root.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: root.foreground
                // A field may ask for an offset: slot numbers are shown from 1, as on the keys.
                text: root.hasItem && root.listItem[field.displayRole] !== undefined
                      ? root.listItem[field.displayRole] + (field.offset !== undefined ? field.offset : 0) : ""
            }
        }

        Item {
            id: nameCell
            width: Math.max(0, root.headerWidth(root.nameFieldHeaderId) - 20)
            height: root.height
            x: 10
            Row {
                anchors.fill: parent
                anchors.leftMargin: 10
                spacing: 6
                // The natural width from metrics: a Text's implicitWidth, once the text was cut to
                // a narrow width, can stay at that cut width.
                TextMetrics {
                    id: nameMetrics
                    font: nameLabel.font
                    text: nameLabel.text
                }
                KyLabel {
                    id: nameLabel
                    width: Math.max(0, Math.min(Math.ceil(nameMetrics.advanceWidth) + 1,
                                                nameCell.width - 10 - (tag.visible ? tag.width + 6 : 0)))
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    // An item's name, read from a file or the instrument: never markup.
                    textFormat: Text.PlainText
                    text: root.title
                    color: root.foreground
                    visible: !root.isRenaming
                }
                KyLabel {
                    id: tag
                    visible: root.isNew || root.isUpdated
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.isNew ? qsTr("new") : qsTr("updated")
                    color: "red"
                    fontPointSize: 10
                    font.bold: true
                }
            }
            // Made the first time the row is renamed: a text field and its style took most of the
            // time a row took to make, and rows are made whenever they come into sight.
            Loader {
                id: renameLoader
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                active: false
                sourceComponent: RenameField {
                    objectName: "renameField"
                    maximumLength: root.maxTitleLength
                    style: KyTextFieldStyle {}
                    current: root.title
                    onRenamed: root.renameLine(newName)
                    // Closed by Enter or Escape, the field would keep the keys hidden: they go
                    // back to the list, for its keys to go on from the row.
                    onVisibleChanged: {
                        if (visible || !activeFocus || !root.ListView.view)
                            return
                        focus = false
                        root.ListView.view.forceActiveFocus()
                    }
                }
            }
        }

        Repeater {
            model: root.otherFieldsModel
            Item {
                readonly property var field: model.modelData !== undefined ? model.modelData : model
                width: Math.max(0, root.headerWidth(field.headerId))
                visible: width > 0
                height: root.height
                KyLabel {
                    objectName: "cell_" + parent.field.displayRole
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    color: root.foreground
                    text: root.hasItem && root.listItem[field.displayRole] !== undefined ? root.listItem[field.displayRole] : ""
                }
            }
        }
    }

    DraggableItem {
        id: ghost
        isListItem: true
        visible: root.isDraggable && !root.isCopy
        enabled: visible
        source: ghost
        originalParent: root
        onDraggedParent: root.onDraggedParent
        maxOpacity: 1
        onStateChanged: if (state === "dragged") root.dragged()
    }

    Menu {
        id: contextMenu
        title: root.contextMenuTitle
        MenuItem { text: qsTr("Rename"); visible: root.isRenamable; enabled: root.isCompatible; onTriggered: root.rename() }
        MenuItem { text: qsTr("Delete"); visible: root.isDeletable; onTriggered: root.deleteLine() }
        MenuSeparator { visible: (!root.isLocalFile && root.isEditable) || root.isAddable || root.isRemovable }
        MenuItem { text: qsTr("Duplicate"); visible: root.isDuplicable; enabled: root.isCompatible; onTriggered: root.duplicate() }
        MenuItem { text: qsTr("Copy on di-zorurev"); visible: !root.isLocalFile && root.isEditable; enabled: root.isCompatible; onTriggered: root.addToLibrary() }
        MenuItem { text: qsTr("Add to list"); visible: root.isAddable; enabled: root.isCompatible; onTriggered: root.addToList() }
        MenuItem { text: qsTr("Remove from list"); visible: root.isRemovable; enabled: root.isCompatible; onTriggered: root.removeFromList() }
        MenuSeparator { visible: root.isEditable }
        MenuItem { text: qsTr("Copy on hard drive..."); visible: root.isEditable; enabled: root.isCompatible; onTriggered: root.exportFile() }
        MenuSeparator { visible: root.isReadable }
        MenuItem { text: qsTr("More informations"); visible: root.isReadable; onTriggered: root.openLineDetails() }
        MenuItem { text: qsTr("Update"); visible: root.isUpdatable; onTriggered: root.update() }
    }
}
