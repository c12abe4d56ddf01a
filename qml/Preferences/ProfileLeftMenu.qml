import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"
import "../Util"
import "RoleGate.js" as Role

// Left column of the profile page: its sections and the logout button.
Item {
    id: root

    property int currentMenu: 0
    readonly property bool devMode: typeof MainManager !== "undefined" && MainManager !== null && MainManager.devMode === true
    readonly property int userRole: typeof ProfileManager !== "undefined" && ProfileManager !== null && ProfileManager.currentProfile
                                    ? ProfileManager.currentProfile.role : Role.None

    width: 200

    ListLeftMenu {
        id: menu
        width: 225
        height: 150
        listModel: null
        defaultListModel: ListModel {
            ListElement { type: 0; name: QT_TR_NOOP("General"); requiredRole: 1 }
        }
        listDelegate: LeftMenuListItem {
            text: qsTranslate("ProfileLeftMenu", model.name)
            isToggled: ListView.isCurrentItem
            isAvailable: true
            visible: root.devMode || root.userRole >= model.requiredRole
            height: visible ? 50 : 0
            onClicked: {
                if (!ListView.isCurrentItem) {
                    ListView.view.currentIndex = index
                    forceActiveFocus(Qt.MouseFocusReason)
                }
            }
        }
        onDefaultListSelectionChanged: if (index >= 0) root.currentMenu = defaultListModel.get(index).type
        Component.onCompleted: selectDefaultLine()
    }

    Rectangle {
        y: 150
        width: 200
        height: 100
        color: mainWindow.generalBgColor
        Button {
            x: 22
            width: parent.width - 44
            text: qsTr("Logout")
            style: KyButtonStyle {}
            onClicked: if (typeof LoginManager !== "undefined" && LoginManager !== null && typeof LoginManager.logOut === "function") LoginManager.logOut()
        }
    }
}
