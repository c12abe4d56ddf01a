import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

// A modal that offers a list of items (a list of objects or a list model with the role
// "data"); outData holds the current item under "selectedList", null when none.
SimpleModal {
    id: modal

    readonly property int itemCount: body ? body.count : 0
    // How a row is labelled; its display string unless a view says otherwise.
    property var itemLabel: null

    buttonTexts: itemCount > 0 ? [qsTr("Ok"), qsTr("Cancel")] : [qsTr("Ok")]
    defaultButton: 0
    cancelButton: itemCount > 0 ? 1 : -1

    bodyComponent: Column {
        id: listBody
        property alias count: listView.count
        spacing: 10
        width: 400

        function currentItem() {
            if (listView.currentIndex < 0 || !listView.currentItem) {
                return null
            }
            return listView.currentItem.item
        }

        function setOutData() {
            if (modal.cppObj) {
                modal.cppObj.setOutData({
                                            "selectedList": currentItem()
                                        })
            }
        }

        ShellLabel {
            width: parent.width
            text: {
                var key = listView.count > 0 ? "description" : "emptyDescription"
                return modal.bodyData[key] !== undefined ? modal.bodyData[key] : ""
            }
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
        }

        Rectangle {
            width: parent.width
            height: Math.min(listView.count * 30, 300) + 2
            border.width: 1
            border.color: modal.theme.generalDarkColor
            visible: listView.count > 0

            FocusFrame { shown: listView.activeFocus }

            ScrollView {
                anchors.fill: parent
                anchors.margins: 1
                style: ScrollViewStyle {
                    transientScrollBars: true
                }

                ListView {
                    id: listView
                    model: modal.bodyData.model !== undefined ? modal.bodyData.model : []
                    currentIndex: count > 0 ? 0 : -1
                    clip: true
                    // The rows are chosen with Up and Down as with a click; the list has the
                    // focus as the dialogue opens.
                    activeFocusOnTab: true
                    Component.onCompleted: forceActiveFocus()
                    onCurrentIndexChanged: listBody.setOutData()
                    onCountChanged: listBody.setOutData()

                    delegate: Rectangle {
                        // The element itself for a list of objects, the "data" role for a list model.
                        readonly property var item: model.data !== undefined && model.data !== null
                                                    && typeof model.data === "object" ? model.data : modelData
                        width: ListView.view.width
                        height: 30
                        color: ListView.isCurrentItem ? modal.theme.generalDarkColor : "transparent"

                        ShellLabel {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: modal.itemLabel ? modal.itemLabel(parent.item)
                                                  : parent.item && parent.item.displayString !== undefined
                                                    ? parent.item.displayString : ""
                            color: parent.ListView.isCurrentItem ? modal.theme.generalTextNegativeColor
                                                                 : modal.theme.generalTextColor
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: listView.currentIndex = index
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: if (body) body.setOutData()
}
