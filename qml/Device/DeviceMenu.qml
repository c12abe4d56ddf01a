import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"
import "../Util/StoredName.js" as StoredName

// The page of the selected instrument: its details, its memory map and the operations on it.
Rectangle {
    id: root
    // The selected row's instrument object, or null.
    property var currentDevice: null
    readonly property var device: currentDevice ? currentDevice : null
    readonly property bool noDevice: device === null || device === undefined
    readonly property bool deviceAvailable: !noDevice && device.connected === true && device.busy !== true
                                            && device.isInFlashMeState !== true
    property bool advanced: false
    readonly property int sectionMargin: 30

    readonly property var deviceManager: typeof DeviceManager !== "undefined" ? DeviceManager : null
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property var profile: typeof ProfileManager !== "undefined" && ProfileManager ? ProfileManager.currentProfile : null
    // The logged-in account's id; -1 without a profile.
    readonly property int profileGuid: {
        var guid = profile ? parseInt(profile.guid) : NaN
        return isNaN(guid) ? -1 : guid
    }
    readonly property bool own: !noDevice && device.ownerId === profileGuid
    // The account's role as the web service gave it (KyProfile.Dev).
    readonly property bool dev: profile !== null && profile.role === 6
    readonly property bool devMode: typeof MainManager !== "undefined" && MainManager ? MainManager.devMode === true : false
    readonly property bool online: typeof LoginManager !== "undefined" && LoginManager ? LoginManager.isLoggedInToNetwork === true : false
    readonly property string offlineTooltip: online ? "" : qsTr("You have to be online to do this")
    readonly property int nameSize: typeof KYZIDUR_NAME_SIZE !== "undefined" ? KYZIDUR_NAME_SIZE : 16
    // Instrument types as the records number them.
    readonly property int typePro: 1
    readonly property int typeS: 2
    readonly property int typeL: 3

    function callManager(manager, name, args) {
        if (manager && typeof manager[name] === "function")
            manager[name].apply(manager, args)
    }
    function rename(newName) {
        if (!noDevice && newName !== "" && newName !== device.name)
            callManager(deviceManager, "renameDevice", [device.serialNumber, newName])
    }

    color: "white"

    KyLabel {
        objectName: "noDeviceText"
        anchors.centerIn: parent
        visible: root.noDevice
        text: qsTr("No devices detected")
        fontPointSize: 18
        color: mainWindow.generalInactiveColor
    }

    KyScrollView {
        id: pageScroll
        anchors.fill: parent
        visible: !root.noDevice
        paddings: 20
        noHorizontalScroll: true
        ColumnLayout {
            // Inside the paddings: the memory map and the texts that fill the width end before
            // the right edge.
            width: parent ? parent.width - pageScroll.leftPadding - pageScroll.rightPadding : 0
            spacing: 10

            // 1. Informations
            KyLabel { text: qsTr("Informations"); fontPointSize: 25 }
            KyLabel {
                objectName: "notPluggedNote"
                Layout.leftMargin: root.sectionMargin
                visible: !root.noDevice && root.device.connected !== true
                text: qsTr("This di-radud is not plugged to your computer.")
                font.italic: true
            }
            KyLabel {
                objectName: "flashMeNote"
                Layout.leftMargin: root.sectionMargin
                visible: !root.noDevice && root.device.isInFlashMeState === true
                text: qsTr("This di-radud is asking for a new firmware.")
                font.italic: true
            }
            KyLabel {
                objectName: "notOwnNote"
                Layout.leftMargin: root.sectionMargin
                visible: !root.own
                text: qsTr("This di-radud is not associated to your account. Therefore, some actions are disabled.")
                font.italic: true
            }
            GridLayout {
                Layout.leftMargin: root.sectionMargin
                columns: 3
                columnSpacing: 10
                rowSpacing: 10
                // Every cell has its place: a cell that shows nothing (no owner button while
                // advanced settings are hidden) would otherwise be skipped, and the next row
                // would move up into its place.

                KyLabel { objectName: "nameLabel"; Layout.row: 0; Layout.column: 0; text: qsTr("di-radud name"); font.bold: true; Layout.alignment: Qt.AlignRight | Qt.AlignVCenter }
                KyTextField {
                    id: nameField
                    objectName: "nameField"
                    // What the user typed stays until it is applied (Enter, "Rename") or abandoned
                    // (Escape, another instrument): the instrument's name read again meanwhile
                    // does not replace it, and its reading does not take the field away.
                    property bool edited: false
                    property string serialNumber: ""
                    // The instrument stores its name as Latin-1: a name it cannot hold is not
                    // applied, and the reason shows under the field.
                    readonly property string refusal: edited ? StoredName.refusal(text) : ""
                    z: 1
                    readonly property string deviceName: root.noDevice ? "" : (root.device.name !== "" ? root.device.name : qsTr("no name"))
                    function follow() {
                        var serial = root.noDevice ? "" : root.device.serialNumber
                        if (serial !== serialNumber) {
                            serialNumber = serial
                            edited = false
                        }
                        if (!edited)
                            text = deviceName
                    }
                    function abandon() {
                        edited = false
                        text = deviceName
                    }
                    function apply() {
                        edited = false
                        root.rename(text)
                    }
                    Layout.row: 0
                    Layout.column: 1
                    Layout.preferredWidth: 100
                    maximumLength: root.nameSize
                    enabled: !root.noDevice && root.device.connected === true && root.device.isInFlashMeState !== true
                             && root.device.ownerId !== 0 && root.own
                    style: KyTextFieldStyle {}
                    onDeviceNameChanged: follow()
                    Component.onCompleted: follow()
                    onTextChanged: if (activeFocus) edited = text !== deviceName
                    Keys.onEscapePressed: abandon()
                    onAccepted: if (root.deviceAvailable && refusal === "") apply()
                    Connections {
                        target: root
                        function onDeviceChanged() { nameField.follow() }
                    }
                    NameRefusalTip {
                        y: parent.height + 2
                        refusal: nameField.refusal
                    }
                }
                Button {
                    objectName: "renameButton"
                    Layout.row: 0
                    Layout.column: 2
                    text: qsTr("Rename")
                    Layout.preferredHeight: 20
                    enabled: root.deviceAvailable && nameField.enabled && nameField.text !== "" && nameField.text !== root.device.name
                             && nameField.refusal === ""
                    style: KyButtonStyle {}
                    onClicked: nameField.apply()
                }

                KyLabel { objectName: "ownerLabel"; Layout.row: 1; Layout.column: 0; text: qsTr("owner"); font.bold: true; Layout.alignment: Qt.AlignRight | Qt.AlignVCenter }
                KyLabel {
                    objectName: "ownerText"
                    Layout.row: 1
                    Layout.column: 1
                    textFormat: Text.PlainText
                    text: root.noDevice || root.device.owner === "" ? qsTr("not associated") : root.device.owner
                }
                Item {
                    Layout.row: 1
                    Layout.column: 2
                    Layout.preferredWidth: ownerControls.implicitWidth
                    Layout.preferredHeight: ownerControls.implicitHeight
                    RowLayout {
                        id: ownerControls
                        spacing: 10
                        Button {
                            objectName: "associateButton"
                            text: qsTr("Associate to my account")
                            visible: !root.noDevice && root.device.owner === ""
                            enabled: root.deviceAvailable
                            style: KyButtonStyle {}
                            onClicked: root.callManager(root.deviceManager, "askRegisterDevice", [root.device.serialNumber, root.device.type, true])
                        }
                        KyLabel {
                            objectName: "dissocScheduledNote"
                            visible: root.advanced && !root.noDevice && root.device.dissocScheduled === true
                            text: qsTr("Dissociation scheduled")
                            font.italic: true
                        }
                        Button {
                            objectName: "dissociateButton"
                            text: !root.noDevice && root.device.plugged ? qsTr("Dissociate from my account") : qsTr("Dissociate from my account (remotely)")
                            // The same rule as the manager's: the owner, or a Dev account.
                            visible: root.advanced && !root.noDevice && root.device.ownerId !== 0 && root.device.dissocScheduled !== true
                                     && (root.own || root.dev)
                            enabled: root.deviceAvailable || (root.online && !root.noDevice && root.device.plugged !== true)
                            tooltip: !root.online && !root.noDevice && root.device.plugged !== true ? qsTr("You have to be online to do this") : ""
                            style: KyButtonStyle {}
                            onClicked: root.callManager(root.deviceManager, "askUnregisterDevice", [root.device.serialNumber, root.device.plugged])
                        }
                    }
                }

                KyLabel { objectName: "serialLabel"; Layout.row: 2; Layout.column: 0; text: qsTr("serial number"); font.bold: true; visible: root.advanced; Layout.alignment: Qt.AlignRight }
                KyLabel {
                    objectName: "serialText"
                    visible: root.advanced
                    Layout.row: 2
                    Layout.column: 1
                    Layout.columnSpan: 2
                    textFormat: Text.PlainText
                    text: root.noDevice ? "" : root.device.serialNumber
                }

                KyLabel { objectName: "versionLabel"; Layout.row: 3; Layout.column: 0; text: qsTr("version"); font.bold: true; Layout.alignment: Qt.AlignRight | Qt.AlignVCenter }
                KyLabel { objectName: "versionText"; Layout.row: 3; Layout.column: 1; text: root.noDevice ? "" : root.device.versionStr }
                Button {
                    objectName: "checkUpdateButton"
                    Layout.row: 3
                    Layout.column: 2
                    text: qsTr("Check update")
                    Layout.preferredHeight: 20
                    enabled: (root.deviceAvailable || (!root.noDevice && root.device.isInFlashMeState === true)) && root.online
                    tooltip: root.offlineTooltip
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.deviceManager, "launchUpdate", [root.device, true])
                }
            }
            Item { Layout.preferredHeight: 10 }

            // 2. ze-vorods
            KyLabel { text: qsTr("ze-vorods"); fontPointSize: 25 }
            ColumnLayout {
                Layout.leftMargin: root.sectionMargin
                Layout.fillWidth: true
                spacing: 20
                MemoryMappingView {
                    objectName: "memoryMappingView"
                    Layout.fillWidth: true
                    visible: root.advanced
                    device: root.noDevice ? null : root.device
                }
                Button {
                    objectName: "eraseSoundsButton"
                    text: qsTr("Erase all ze-vorods")
                    visible: !root.noDevice && (root.device.type === root.typeS || root.device.type === root.typePro)
                    enabled: root.deviceAvailable && (root.own || (root.dev && root.devMode))
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.soundManager, "flashEmptyHeaderInDevice", [root.device.serialNumber])
                }
                Button {
                    objectName: "resetOfficialButton"
                    text: qsTr("Reset official velto ze-vorods")
                    enabled: root.deviceAvailable && (root.own || root.dev)
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.soundManager, "resetOfficialSoundbankInDevice", [root.device])
                }
                Button {
                    objectName: "resetOfficial2Button"
                    text: qsTr("Reset official Sorvane ze-vorods")
                    enabled: root.deviceAvailable && (root.own || root.dev)
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.soundManager, "resetOfficialSoundbank2InDevice", [root.device])
                }
            }
            Item { Layout.preferredHeight: 10 }

            // 3. General settings
            KyLabel {
                text: qsTr("General settings")
                fontPointSize: 25
                visible: generalSettingsButton.visible
            }
            Button {
                id: generalSettingsButton
                objectName: "generalSettingsButton"
                Layout.leftMargin: root.sectionMargin
                text: qsTr("Reset factory general settings")
                visible: !root.noDevice && (root.device.type === root.typeS || root.device.type === root.typeL)
                enabled: root.deviceAvailable && (root.own || root.dev)
                style: KyButtonStyle {}
                onClicked: root.callManager(root.deviceManager, "resetFactoryGeneralSettings", [root.device])
            }
            Item { Layout.preferredHeight: 10 }

            // 4. Advanced operations
            KyLabel { text: qsTr("Advanced operations"); fontPointSize: 25; visible: root.advanced }
            ColumnLayout {
                Layout.leftMargin: root.sectionMargin
                visible: root.advanced
                spacing: 10
                Button {
                    objectName: "eraseMemoryButton"
                    text: qsTr("Reset di-radud internal memory")
                    // Another account's instrument is not reset, as its ze-vorods are not erased.
                    enabled: (root.deviceAvailable || (!root.noDevice && root.device.isInFlashMeState === true))
                             && !root.noDevice && (root.device.ownerId <= 0 || root.own || root.dev)
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.deviceManager, "eraseMemory", [root.device])
                }
                Button {
                    objectName: "flashAudioButton"
                    text: qsTr("Force flash audio firmware")
                    enabled: (root.deviceAvailable || (!root.noDevice && root.device.isInFlashMeState === true)) && root.online
                    tooltip: root.offlineTooltip
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.deviceManager, "flashAudioFirmware", [root.device])
                }
                Button {
                    objectName: "cleanAudioButton"
                    text: qsTr("Clean audio memory")
                    visible: !root.noDevice && root.device.type === root.typeS
                    enabled: root.deviceAvailable
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.deviceManager, "cleanAudioMemory", [root.device])
                }
                Button {
                    objectName: "diagnosticButton"
                    text: qsTr("Launch diagnostic")
                    enabled: root.deviceAvailable
                    style: KyButtonStyle {}
                    onClicked: root.callManager(root.deviceManager, "launchDiagnostic", [root.device])
                }
            }
            Item { Layout.preferredHeight: 10 }

            // 5. The advanced-settings toggle
            Button {
                objectName: "advancedToggle"
                text: root.advanced ? qsTr("Hide advanced settings") : qsTr("Show advanced settings")
                style: KyButtonStyle {}
                onClicked: root.advanced = !root.advanced
            }
        }
    }
}
