import QtQuick 2.15
import QtQuick.Controls 1.4
import "qrc:/Sound/Instrument"
import "qrc:/Sound/Sample"
import "qrc:/KyStyles"

// A host window for the two sound editors, as the sound editor page will place them.
Rectangle {
    id: host
    property var sound: null
    property int tab: 0
    width: 1500
    height: 950
    color: "white"

    TabView {
        id: tabs
        objectName: "hostTabs"
        anchors.fill: parent
        anchors.margins: 10
        currentIndex: host.tab
        style: KyTabViewStyle {}
        Tab {
            title: qsTr("Presets")
            PresetListView { objectName: "presetList"; soundModel: host.sound; editable: true }
        }
        Tab {
            title: qsTr("Samples editor")
            SampleEditor { objectName: "sampleEditor"; soundModel: host.sound; editable: true }
        }
    }
}
