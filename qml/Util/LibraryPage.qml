import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Keyboards"

// A library page (ze-vorods or ky-musics) built on the list frame.
ListMenu {
    id: root

    property string objectLabel
    property color menuColor: mainWindow.generalDarkColor
    property url itemImg
    property bool music: false
    property int maxTitleLength: 32
    property Action importAction: null
    property Action exportAction: null
    // A row opened (double click, "More informations") or its "Update" entry; the row object.
    signal openRow(var row)
    signal updateRow(var row)
    readonly property var selection: currentModel && currentModel.selection ? currentModel.selection : []
    // When the window's import and export entries apply; a page narrows them to its own lists and rows.
    property bool importAllowed: true
    property bool exportAllowed: selection.length > 0
    readonly property int deviceType: currentList && currentListType === listType.Device && currentList.deviceType !== undefined
                                      ? currentList.deviceType : 0
    // A page's header shows its "Create a %1" button (with the object label) when it offers one.
    property bool createButtonShown: false

    signal createClicked()

    Binding {
        target: root.exportAction
        property: "enabled"
        value: root.visible && root.currentList !== null && root.exportAllowed
        when: root.exportAction !== null
    }
    Binding {
        target: root.importAction
        property: "enabled"
        value: root.visible && root.importAllowed
        when: root.importAction !== null
    }
    Connections {
        target: root.exportAction
        function onTriggered() { if (root.visible) root.exportSelection() }
    }

    onFocusSearchBar: if (headerItem) headerItem.focusSearchBar()

    headerModel: ListModel {
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Slot"); minWidth: 110; fillWidth: false; sortRole: "indexInDevice"; sortOrder: 0; onlyForList: 4 }
        ListElement { name: QT_TRANSLATE_NOOP("ListMenu", "Name"); minWidth: 200; fillWidth: true; sortRole: "display"; sortOrder: 0; onlyForList: 0 }
    }

    listHeader: ListHeader {
        text: root.currentList && root.currentList.displayString !== undefined ? root.currentList.displayString : ""
        kyObjectName: root.objectLabel
        menuColor: root.menuColor
        currentList: root.currentList
        onSearch: if (root.currentModel && typeof root.currentModel.setFilteringString === "function") root.currentModel.setFilteringString(str)
    }

    keyboardZone: SlotKeyboards {
        visible: root.deviceType !== 0
        deviceType: root.deviceType
        music: root.music
        currentList: root.currentList
    }

    lineDelegate: ListMenuLineDelegate {
        listModel: model
        index: model.index
        currentList: root.currentList
        isSelected: root.selection.indexOf(model.index) !== -1
        headerRepeater: root.headerRepeater
        nameFieldHeaderId: 1
        beforeNameFieldsModel: [{ "headerId": 0, "displayRole": "indexInDevice" }]
        maxTitleLength: root.maxTitleLength
        onDraggedParent: root
        contextMenuTitle: root.objectLabel
        iconItem: Component {
            Icon {
                anchors.fill: parent
                anchors.margins: 6
                imgSrc: root.itemImg
                color: parent ? parent.iconColor : mainWindow.generalDarkColor
            }
        }
        onSelect: root.currentModel.select(model.index)
        onAddToSelection: root.currentModel.addToSelection(model.index)
        onRemoveFromSelection: root.currentModel.removeFromSelection(model.index)
        onSelectContinuous: root.currentModel.selectContinuous(model.index)
        onRowClicked: root.playlistsView.rowClicked(model.index)
        onDeleteLine: root.deleteLines(root.currentModel.selection)
        onOpenLineDetails: if (listItem) root.openRow(listItem)
        onUpdate: if (listItem) root.updateRow(listItem)
    }
}
