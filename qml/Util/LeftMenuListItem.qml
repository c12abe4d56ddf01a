import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../KyStyles"

// One entry of a left menu: a list, an instrument or a section.
FocusScope {
    id: root
    // The rename field's reason, under it, lies over the entries below.
    z: renameField.visible ? 1 : 0

    property bool isList: true
    property int rowIndex: -1
    property var listItem: null
    property Item onDraggedParent: parent
    property bool isToggled: false
    property bool isHovered: mouseArea.containsMouse
    property bool isRemovable: false
    property bool isEditable: false
    property bool isAvailable: false
    property bool isEjectable: false
    property bool isConnected: false
    property bool isBusy: false
    property int nbUpdates: 0
    property bool isDragable: false
    property bool hasDropArea: false
    // An instrument's name is stored in it as Latin-1; a list's name is kept by the database.
    property bool nameIsLatin1: false
    property string text: {
        if (!listItem || listItem.isNull || listItem.displayString === undefined)
            return qsTr("error")
        if (!listItem.isCompatible)
            return qsTr("%1 (not compatible)").arg(listItem.displayString)
        if (listItem.isEmpty)
            return qsTr("empty")
        if (listItem.displayString === "")
            return qsTr("no name")
        return listItem.displayString
    }
    property bool italic: false
    property string removeTooltip: qsTr("Remove")
    property string ejectTooltip
    property url imgSource
    property color imgColor: mainColor
    property color menuColor: mainWindow.generalDarkColor
    readonly property bool isDragged: mouseArea.drag.active
    property color bgColor: isToggled ? (isEjectable && !isConnected ? mainWindow.generalInactiveColor : mainWindow.generalDarkColor)
                                      : (isHovered || isDragged) ? mainWindow.generalHoverColor : mainWindow.generalBgColor
    property color mainColor: (isToggled || isHovered || isDragged) ? "white"
                                                                    : isAvailable ? mainWindow.generalDarkColor : mainWindow.generalInactiveColor
    property color mainColorNegtive: bgColor
    readonly property bool containsDrag: dropArea.containsDrag
    readonly property bool isRenaming: renameField.visible

    signal deleteList()
    signal renameList(string newName)
    signal ejectDevice()
    signal selectPrevious()
    signal selectNext()
    signal clicked(var mouse)
    signal dropped(var drop)
    signal entered(var drag)

    function rename() {
        renameField.start()
    }

    function dropAreaSource() {
        return dropArea.drag.source
    }

    width: parent ? parent.width : 200
    height: 50
    // Tab stops at the current entry of the menu alone; Up and Down then move through the rest.
    activeFocusOnTab: isToggled

    Keys.onDeletePressed: if (isRemovable) deleteList()
    Keys.onUpPressed: selectPrevious()
    Keys.onDownPressed: selectNext()
    Keys.onPressed: {
        if (event.key === Qt.Key_F2 && isEditable) {
            rename()
            event.accepted = true
        }
    }

    Item {
        id: body
        width: root.width
        height: root.height
        Drag.active: mouseArea.drag.active
        Drag.source: root
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        states: State {
            when: mouseArea.drag.active
            ParentChange { target: body; parent: root.onDraggedParent }
        }

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 5
            anchors.bottomMargin: 5
            color: root.bgColor
            FocusFrame { shown: root.activeFocus && !renameField.visible; anchors.margins: 2 }
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            drag.target: root.isDragable ? body : undefined
            drag.axis: Drag.YAxis
            onClicked: root.clicked(mouse)
            onDoubleClicked: if (root.isEditable) root.rename()
            onReleased: {
                if (drag.active)
                    body.Drag.drop()
                body.x = 0
                body.y = 0
            }
        }

        Row {
            id: content
            anchors.fill: parent
            anchors.rightMargin: 10
            enabled: !root.isBusy
            spacing: 0

            Item {
                id: iconBox
                readonly property bool hasIcon: root.imgSource.toString() !== ""
                width: hasIcon ? root.height : 10
                height: root.height
                Icon {
                    visible: iconBox.hasIcon
                    anchors.fill: parent
                    anchors.margins: 12
                    imgSrc: root.imgSource
                    color: root.imgColor
                }
                UpdateBadge {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 3
                    anchors.bottomMargin: 8
                    nbUpdates: iconBox.hasIcon ? root.nbUpdates : 0
                }
            }
            KyLabel {
                id: label
                width: content.width - iconBox.width - busy.width - eject.width - remove.width
                height: root.height
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                // A list's name is the user's or an instrument's: never markup.
                textFormat: Text.PlainText
                text: root.text
                font.italic: root.italic
                color: root.mainColor
                visible: !renameField.visible
            }
            Item {
                width: label.width
                height: root.height
                visible: renameField.visible
            }
            Item {
                id: busy
                width: root.isBusy ? 24 : 0
                height: root.height
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    running: root.isBusy
                    visible: root.isBusy
                    style: KyBusyIndicatorStyle { styleColor: root.mainColor }
                }
            }
            Item {
                id: eject
                width: root.isEjectable && !root.isBusy ? 26 : 0
                height: root.height
                visible: width > 0
                Rectangle {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    radius: 11
                    color: ejectTip.containsMouse ? root.mainColor : "transparent"
                    Icon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        imgSrc: mainWindow.ejectImg
                        color: ejectTip.containsMouse ? root.mainColorNegtive : root.mainColor
                    }
                    MouseArea {
                        objectName: "ejectButton"
                        anchors.fill: parent
                        onClicked: root.ejectDevice()
                    }
                    // The area over the button told when the pointer leaves: the button's own turns
                    // on with a press and would keep the highlight.
                    KyTooltip { id: ejectTip; anchors.fill: parent; tooltip: root.ejectTooltip }
                }
            }
            Item {
                id: remove
                width: root.isRemovable && root.isToggled && !root.isBusy ? 24 : 0
                height: root.height
                visible: width > 0
                Icon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    imgSrc: mainWindow.closeImg
                    color: root.mainColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.deleteList()
                }
                KyTooltip { anchors.fill: parent; tooltip: root.removeTooltip }
            }
        }

        RenameField {
            id: renameField
            x: label.x
            width: label.width
            anchors.verticalCenter: parent.verticalCenter
            style: KyTextFieldStyle {}
            latin1: root.nameIsLatin1
            current: root.text
            onRenamed: root.renameList(newName)
        }
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        enabled: root.hasDropArea
        onEntered: root.entered(drag)
        onDropped: root.dropped(drop)
    }
}
