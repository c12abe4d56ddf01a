import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Util"
import "../../Util/KyText.js" as KyText

// One row of the sample list: play or stop, the name, rename, copy and delete.
FocusScope {
    id: root
    z: renameField.visible ? 1 : 0
    property var sampleModel: null
    property var noteModel: null
    property bool isCurrentItem: false
    property int itemIndex: -1
    property bool editable: true
    readonly property bool playing: sampleModel ? sampleModel.isPlaying : false
    readonly property string shownName: noteModel ? noteModel.displayString
                                                  : KyText.fill(qsTr("Sample %1 (%2)"),
                                                                [itemIndex + 1, sampleModel ? sampleModel.displayString : ""])

    signal clicked()
    signal copy()
    signal remove()
    signal rename(string newName)

    height: 30

    function togglePlay() {
        if (!sampleModel)
            return
        if (sampleModel.isPlaying)
            sampleModel.stop()
        else
            sampleModel.play()
    }
    function openRename() {
        if (!editable || !noteModel)
            return
        renameField.start()
    }
    function openContextMenu() { contextMenu.popup() }

    function stopPreview() {
        if (sampleModel && typeof sampleModel.stop === "function")
            sampleModel.stop()
    }
    onVisibleChanged: if (!visible) stopPreview()
    Component.onDestruction: stopPreview()

    Keys.onReturnPressed: togglePlay()
    Keys.onEnterPressed: togglePlay()
    Keys.onDeletePressed: if (editable) remove()

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: 2
        visible: root.isCurrentItem
        color: mainWindow.generalDarkColor
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            root.clicked()
            if (mouse.button === Qt.RightButton)
                contextMenu.popup()
        }
        onDoubleClicked: root.openRename()
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 8
        Icon {
            objectName: "playIcon"
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            imgSrc: root.playing ? mainWindow.stopImg : mainWindow.playImg
            color: root.playing ? "red" : "green"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.togglePlay()
            }
            KyTooltip { anchors.fill: parent; tooltip: root.playing ? qsTr("Stop") : qsTr("Play sample") }
        }
        KyLabel {
            visible: !renameField.visible
            width: parent.width - 15 - 15 - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: root.shownName
            textFormat: Text.PlainText
            color: root.isCurrentItem ? mainWindow.generalTextNegativeColor : mainWindow.generalTextColor
        }
        RenameField {
            id: renameField
            width: parent.width - 15 - 15 - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            current: root.noteModel ? root.noteModel.displayString : ""
            onRenamed: if (root.noteModel) root.rename(newName)
        }
        Icon {
            visible: root.editable
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            imgSrc: mainWindow.closeImg
            color: root.isCurrentItem ? mainWindow.generalTextNegativeColor : mainWindow.generalDarkColor
            MouseArea { anchors.fill: parent; onClicked: root.remove() }
            KyTooltip { anchors.fill: parent; tooltip: qsTr("Delete sample") }
        }
    }
    Menu {
        id: contextMenu
        MenuItem { text: qsTr("Copy"); onTriggered: root.copy() }
        MenuItem {
            text: qsTr("Rename")
            visible: root.noteModel !== null && root.noteModel !== undefined
            enabled: root.editable
            onTriggered: root.openRename()
        }
        MenuItem { text: qsTr("Delete"); enabled: root.editable; onTriggered: root.remove() }
    }
}
