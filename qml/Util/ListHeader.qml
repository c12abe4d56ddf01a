import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../KyStyles"

// Title and search bar of a library page.
Item {
    id: root
    property color menuColor: mainWindow.generalDarkColor
    property string kyObjectName
    property string text
    property bool searchEnabled: true
    property alias searchStr: searchField.text
    property alias additionalItems: additional.data
    property var currentList: null
    signal search(string str)

    function focusSearchBar() {
        if (!searchEnabled || !searchField.visible)
            return
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    implicitHeight: 30

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 0
        KyLabel {
            Layout.leftMargin: 5
            Layout.fillWidth: true
            elide: Text.ElideRight
            // A list's name, chosen by the user or read from a file: never markup.
            textFormat: Text.PlainText
            text: root.text
            color: mainWindow.generalTextColor
            fontPointSize: 15
            font.bold: true
        }
        Row {
            id: additional
            Layout.margins: 2
            spacing: 4
        }
        KyTextField {
            id: searchField
            Layout.preferredWidth: 200
            Layout.margins: 2
            visible: root.searchEnabled && root.currentList !== null
            placeholderText: qsTr("Search...")
            style: KyTextFieldStyle { fieldWidth: 200 }
            onTextChanged: root.search(text)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: mainWindow.generalSeparatorLightColor
    }
}
