import QtQuick 2.15
import "../Util"
import "RoleGate.js" as Role

// Sections of the settings page.
ListLeftMenu {
    id: root

    // Section values as the main manager numbers its settings menus.
    readonly property int menuGeneral: 0
    readonly property int menuInterface: 1
    readonly property int menuUpdates: 2
    readonly property int menuSounds: 3
    readonly property int menuWorld: 4

    property int currentMenu: menuGeneral
    readonly property bool devMode: typeof MainManager !== "undefined" && MainManager !== null && MainManager.devMode === true
    readonly property int userRole: typeof ProfileManager !== "undefined" && ProfileManager !== null && ProfileManager.currentProfile
                                    ? ProfileManager.currentProfile.role : Role.None

    function entryShown(requiredRole) {
        return devMode || userRole >= requiredRole
    }

    listModel: null
    defaultListModel: ListModel {
        ListElement { type: 0; name: QT_TR_NOOP("General"); requiredRole: 1 }
        ListElement { type: 1; name: QT_TR_NOOP("Interface"); requiredRole: 1 }
        ListElement { type: 2; name: QT_TR_NOOP("Updates"); requiredRole: 1 }
        ListElement { type: 3; name: QT_TR_NOOP("ze-vorods"); requiredRole: 1 }
        ListElement { type: 4; name: QT_TR_NOOP("va-reze"); requiredRole: 5 }
    }
    listDelegate: LeftMenuListItem {
        readonly property int menuType: model.type
        text: qsTranslate("SettingsLeftMenu", model.name)
        isToggled: ListView.isCurrentItem
        isAvailable: true
        visible: root.entryShown(model.requiredRole)
        height: visible ? 50 : 0
        onClicked: {
            if (!ListView.isCurrentItem) {
                ListView.view.currentIndex = index
                forceActiveFocus(Qt.MouseFocusReason)
            }
        }
        onSelectNext: {
            for (var i = index + 1; i < ListView.view.count; ++i) {
                if (root.entryShown(root.defaultListModel.get(i).requiredRole)) {
                    ListView.view.currentIndex = i
                    return
                }
            }
        }
        onSelectPrevious: {
            for (var i = index - 1; i >= 0; --i) {
                if (root.entryShown(root.defaultListModel.get(i).requiredRole)) {
                    ListView.view.currentIndex = i
                    return
                }
            }
        }
    }

    onDefaultListSelectionChanged: {
        if (index >= 0)
            currentMenu = defaultListModel.get(index).type
    }

    Component.onCompleted: selectDefaultLine()
}
