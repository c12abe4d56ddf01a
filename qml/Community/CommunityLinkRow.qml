import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"
import "../Util/KyLinks.js" as KyLinks

// One entry of the links and documents pages: a picture, a text and a button that opens an
// address in the system's browser.
RowLayout {
    id: root
    property alias imageSource: image.source
    property size imageSourceSize: Qt.size(0, 0)
    property alias text: label.text
    property alias textFormat: label.textFormat
    property alias buttonText: button.text
    property alias buttonEnabled: button.enabled
    property string link

    spacing: 20

    Item {
        Layout.preferredWidth: 300
        Layout.preferredHeight: image.paintedHeight > 0 ? image.paintedHeight : image.implicitHeight
        Layout.alignment: Qt.AlignVCenter
        Image {
            id: image
            width: 300
            anchors.centerIn: parent
            fillMode: Image.PreserveAspectFit
            sourceSize.width: root.imageSourceSize.width
            sourceSize.height: root.imageSourceSize.height
            cache: false
            smooth: true
        }
    }
    KyLabel {
        id: label
        Layout.fillWidth: true
        Layout.minimumWidth: 100
        Layout.maximumWidth: 600
        Layout.alignment: Qt.AlignVCenter
        wrapMode: Text.WordWrap
    }
    Button {
        id: button
        objectName: "linkButton"
        property string link: root.link
        Layout.minimumWidth: 200
        Layout.alignment: Qt.AlignVCenter
        style: KyButtonStyle { buttonHeight: 40 }
        onClicked: KyLinks.openExternally(root.link)
    }
}
