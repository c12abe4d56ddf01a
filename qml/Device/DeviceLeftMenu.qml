import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../Util/Menus.js" as Menus

// The instruments known to the account and plugged in, in the left column.
ListLeftMenu {
    id: root

    readonly property var deviceManager: typeof DeviceManager !== "undefined" ? DeviceManager : null
    readonly property var profile: typeof ProfileManager !== "undefined" && ProfileManager ? ProfileManager.currentProfile : null
    // The logged-in account's id; -1 without a profile.
    readonly property int profileGuid: {
        var guid = profile ? parseInt(profile.guid) : NaN
        return isNaN(guid) ? -1 : guid
    }
    // The account's role as the web service gave it (KyProfile.Dev).
    readonly property bool dev: profile !== null && profile.role === 6
    // Instrument types as the records number them.
    readonly property int typePro: 1
    readonly property int typeS: 2
    readonly property int typeL: 3

    function callManager(name, args) {
        if (deviceManager && typeof deviceManager[name] === "function")
            deviceManager[name].apply(deviceManager, args)
    }

    defaultListModel: typeof DeviceListModel !== "undefined" ? DeviceListModel : null
    listModel: null
    listDelegate: LeftMenuListItem {
        id: item
        objectName: "deviceRow"
        readonly property var device: model.data ? model.data : null
        listItem: device
        isToggled: ListView.isCurrentItem
        isAvailable: device !== null && device.connected === true
        isEjectable: device !== null && device.plugged === true
        isConnected: device !== null && device.connected === true
        isBusy: device !== null && device.busy === true
        // The instrument manager renames only an associated instrument of the user's own.
        readonly property bool own: device !== null && device.ownerId > 0 && device.ownerId === root.profileGuid
        isEditable: device !== null && device.connected === true && own
        italic: device === null || device.plugged !== true
        ejectTooltip: isConnected ? qsTr("Disconnect") : qsTr("Connect")
        imgSource: !device ? mainWindow.deviceImg
                           : device.type === root.typeL ? mainWindow.kyZidurLImg
                                                        : device.type === root.typeS ? mainWindow.kyZidurSImg : mainWindow.deviceImg
        onClicked: {
            console.log("list clicked", text)
            if (!ListView.isCurrentItem) {
                ListView.view.currentIndex = index
                forceActiveFocus(Qt.MouseFocusReason)
            }
            if (mouse.button === Qt.RightButton)
                Menus.popup(contextMenu)
        }
        onEjectDevice: if (device) root.callManager("setDeviceConnected", [device.serialNumber, !device.connected])
        onRenameList: {
            if (device && newName !== "" && newName !== device.name)
                root.callManager("renameDevice", [device.serialNumber, newName])
        }
        Connections {
            target: item.device
            ignoreUnknownSignals: true
            function onConnectedChanged() {
                if (item.device.connected)
                    item.ListView.view.currentIndex = index
            }
        }
        Menu {
            id: contextMenu
            objectName: "deviceContextMenu"
            title: qsTr("Device")
            enabled: !item.isBusy
            MenuItem { objectName: "renameItem"; text: qsTr("Rename"); visible: item.isEditable; onTriggered: item.rename() }
            MenuItem {
                objectName: "connectItem"
                text: item.isConnected ? qsTr("Disconnect") : qsTr("Connect")
                visible: item.isEjectable
                onTriggered: item.ejectDevice()
            }
            MenuItem {
                objectName: "associateItem"
                text: qsTr("Associate to my account")
                visible: item.device !== null && item.device.owner === ""
                onTriggered: root.callManager("askRegisterDevice", [item.device.serialNumber, item.device.type, true])
            }
            MenuItem {
                objectName: "dissociateItem"
                text: qsTr("Dissociate from my account")
                // Only the owner, or a Dev account, may free an instrument.
                visible: item.device !== null && item.device.owner !== undefined && item.device.owner !== ""
                         && (item.own || root.dev)
                onTriggered: root.callManager("askUnregisterDevice", [item.device.serialNumber, item.device.plugged])
            }
        }
    }
}
