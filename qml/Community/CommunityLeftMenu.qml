import QtQuick 2.15
import "../Util"

// Sections of the community page.
ListLeftMenu {
    id: root
    property int currentMenu: 0

    listModel: null
    defaultListModel: ListModel {
        ListElement { type: 0; name: QT_TR_NOOP("Tutorials") }
        ListElement { type: 1; name: QT_TR_NOOP("File sharing") }
        ListElement { type: 2; name: QT_TR_NOOP("Documents") }
        ListElement { type: 3; name: QT_TR_NOOP("Links") }
    }
    listDelegate: LeftMenuListItem {
        text: qsTranslate("CommunityLeftMenu", model.name)
        isToggled: ListView.isCurrentItem
        isAvailable: true
        onClicked: {
            if (!ListView.isCurrentItem) {
                ListView.view.currentIndex = index
                forceActiveFocus(Qt.MouseFocusReason)
            }
        }
        onSelectPrevious: if (index > 0) ListView.view.currentIndex = index - 1
        onSelectNext: if (index < ListView.view.count - 1) ListView.view.currentIndex = index + 1
    }
    onDefaultListSelectionChanged: if (index >= 0) currentMenu = defaultListModel.get(index).type
    Component.onCompleted: selectDefaultLine()
}
