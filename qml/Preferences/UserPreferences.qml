import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Util"

// The profile page; its sections are filled by the account's own page code.
KyScrollView {
    id: root
    property int currentMenu: 0
    readonly property var profile: typeof ProfileManager !== "undefined" && ProfileManager !== null ? ProfileManager.currentProfile : null
    readonly property bool online: typeof LoginManager !== "undefined" && LoginManager !== null && LoginManager.isLoggedInToNetwork === true

    paddings: 20
    noHorizontalScroll: true

    ColumnLayout {
        width: root.viewport.width - 40
        spacing: 20
        visible: root.currentMenu === 0
        enabled: root.online

        KyLabel {
            text: qsTr("Profile")
            fontPointSize: 25
            font.bold: true
            color: mainWindow.profileColor
        }
        KyLabel {
            visible: root.profile === null
            text: qsTr("No user connected")
            color: mainWindow.generalInactiveColor
        }
    }
}
