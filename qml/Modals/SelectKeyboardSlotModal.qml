import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Keyboards"
import "../Util"
import "../Keyboards/SlotPaging.js" as Paging

// Where to put an item on an instrument: its keyboards and the list of its slots. outData
// "location" is the selected slot (-1 for none); "Ok" waits for a selection.
SimpleModal {
    id: modal

    readonly property int iconType: cppObj ? cppObj.iconType : 0
    readonly property bool music: iconType === 4 || iconType === 6
    readonly property int keyboardType: bodyData.keyboardType !== undefined ? bodyData.keyboardType : 0
    readonly property var items: bodyData.itemList !== undefined ? bodyData.itemList : []
    readonly property string displayString: bodyData.displayString !== undefined ? bodyData.displayString : ""
    property int selectedSlot: -1

    title: {
        switch (iconType) {
        case 3:
            return qsTr("Where do you want to put the ze-vorod %1?").arg(displayString)
        case 4:
            return qsTr("Where do you want to put the ky-music %1?").arg(displayString)
        case 6:
            return qsTr("Where do you want to put the va-reze %1?").arg(displayString)
        default:
            return ""
        }
    }
    iconVisible: false
    buttonTexts: [qsTr("Ok"), qsTr("Cancel")]
    defaultButton: 0
    cancelButton: 1
    buttonEnableStates: [selectedSlot !== -1, true]
    bodyMaxWidth: 1000

    function slotText(index) {
        var row = items[index]
        var name = row && row.displayString ? row.displayString : qsTr("no name")
        if (!row)
            return qsTr("error")
        if (row.isNull)
            return qsTr("%1 (error)").arg(name)
        if (!row.isCompatible)
            return qsTr("%1 (not compatible)").arg(name)
        if (row.isEmpty)
            return qsTr("empty")
        return row.displayString ? row.displayString : qsTr("error")
    }

    function select(slot) {
        selectedSlot = slot
        if (cppObj)
            cppObj.setOutData({ "location": slot })
    }

    // Shows the page of the di-ridev I's keyboards that holds `slot`, as a click on its row does.
    function showPageOf(slot) {
        if (body && keyboardType === Paging.TypeS)
            body.keyboards.page = Math.floor(slot / Paging.pageSize(keyboardType, music))
    }

    // The arrows move the selection along the slots (from the first slot when none is selected),
    // keeping its row in view; Enter answers "Ok" and Escape "Cancel" as in every modal.
    function step(delta) {
        if (items.length === 0)
            return
        var slot = selectedSlot < 0 ? 0 : Math.max(0, Math.min(items.length - 1, selectedSlot + delta))
        select(slot)
        showPageOf(slot)
        if (body)
            body.slotList.positionViewAtIndex(slot, ListView.Contain)
    }
    Keys.onUpPressed: step(-1)
    Keys.onLeftPressed: step(-1)
    Keys.onDownPressed: step(1)
    Keys.onRightPressed: step(1)

    function selectDefault() {
        select(bodyData.defaultSlot !== undefined ? bodyData.defaultSlot : -1)
    }
    onBodyDataChanged: selectDefault()
    Component.onCompleted: selectDefault()

    bodyComponent: Row {
        id: slotBody
        spacing: 20
        height: Math.min(500, (modal.parent ? modal.parent.height : 700) - 200)
        property alias keyboards: keyboards
        property alias slotList: slotList

        SlotKeyboards {
            id: keyboards
            objectName: "slotKeyboards"
            height: parent.height
            width: implicitWidth
            deviceType: modal.keyboardType
            music: modal.music
            slotRows: modal.items
            selectedKeys: modal.selectedSlot >= 0 ? [modal.selectedSlot] : []
            onSlotClicked: modal.select(slot)
        }

        Rectangle {
            width: 260
            height: parent.height
            border.width: 1
            border.color: modal.theme.generalDarkColor

            FocusFrame { shown: slotList.activeFocus }

            ScrollView {
                anchors.fill: parent
                anchors.margins: 1
                ListView {
                    id: slotList
                    objectName: "slotList"
                    model: modal.items.length
                    clip: true
                    // A control of its own, with the focus at first: the arrows move the chosen
                    // slot (the dialogue's own keys), as they do from its buttons.
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    Component.onCompleted: forceActiveFocus()
                    currentIndex: modal.selectedSlot
                    onCurrentIndexChanged: if (currentIndex !== modal.selectedSlot) currentIndex = modal.selectedSlot
                    delegate: Rectangle {
                        readonly property var row: modal.items[index]
                        readonly property bool chosen: index === modal.selectedSlot
                        width: ListView.view.width
                        height: 24
                        color: chosen ? modal.theme.generalDarkColor : "transparent"
                        ShellLabel {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: (index + 1) + "  " + modal.slotText(index)
                            color: parent.chosen ? modal.theme.generalTextNegativeColor
                                   : (parent.row && parent.row.isValid ? modal.theme.generalTextColor : "grey")
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                modal.select(index)
                                modal.showPageOf(index)
                            }
                        }
                    }
                }
            }
        }
    }
}
