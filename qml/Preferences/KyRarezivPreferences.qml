import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../KyStyles"
import "../Util"
import "RoleGate.js" as Role
import "../Util/KyText.js" as KyText

// The application's settings; every control writes its setting at once through its manager.
KyScrollView {
    id: root

    property int currentMenu: 0

    readonly property var mainManager: typeof MainManager !== "undefined" ? MainManager : null
    readonly property var translations: typeof tr !== "undefined" ? tr : null
    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null
    readonly property var loginManager: typeof LoginManager !== "undefined" ? LoginManager : null
    readonly property bool devMode: mainManager !== null && mainManager.devMode === true
    readonly property int userRole: typeof ProfileManager !== "undefined" && ProfileManager !== null && ProfileManager.currentProfile
                                    ? ProfileManager.currentProfile.role : Role.None
    readonly property bool online: loginManager !== null && loginManager.isLoggedInToNetwork === true
    readonly property int buildNumber: typeof APPLICATION_BUILD_NUMBER !== "undefined" ? APPLICATION_BUILD_NUMBER : 0

    // Keyboard types and view styles as the main manager numbers them.
    readonly property int keyboardTypeL: 0
    readonly property int keyboardTypeS: 1

    readonly property alias generalSection: generalSection
    readonly property alias interfaceSection: interfaceSection
    readonly property alias updatesSection: updatesSection
    readonly property alias soundsSection: soundsSection
    readonly property alias worldSection: worldSection
    readonly property alias autoLoginSwitch: autoLoginSwitch
    readonly property alias saveLogsSwitch: saveLogsSwitch
    readonly property alias keyboardTypeBox: keyboardTypeBox
    readonly property alias checkUpdatesButton: checkUpdatesButton
    readonly property alias worldDevModeSwitch: worldDevModeSwitch
    readonly property alias languageBox: languageBox

    readonly property bool saveLogsShown: devMode || userRole === Role.Dev || userRole === Role.Test || userRole === Role.Beta
    readonly property bool worldDevShown: devMode || userRole === Role.Dev || userRole === Role.Test

    paddings: 20
    noHorizontalScroll: true

    ColumnLayout {
        width: root.viewport.width - 40
        spacing: 20

        KyLabel {
            text: [qsTr("General"), qsTr("Interface"), qsTr("Updates"), qsTr("ze-vorods"), qsTr("va-reze")][root.currentMenu] || ""
            fontPointSize: 25
            color: mainWindow.settingsColor
            font.bold: true
        }

        GridLayout {
            id: generalSection
            visible: root.currentMenu === 0
            columns: 2
            columnSpacing: 10
            rowSpacing: 10

            SettingLabel { text: qsTr("Connect me at startup automatically"); control: autoLoginSwitch }
            SettingSwitch {
                id: autoLoginSwitch
                target: root.mainManager
                propertyName: "autoLogin"
                // On keeps the password of this login for the next start; the setting follows.
                write: function (on) {
                    if (root.loginManager)
                        root.loginManager.switchAutoLogin(on)
                }
            }

            SettingLabel { text: qsTr("Save logs"); control: saveLogsSwitch; visible: root.saveLogsShown }
            Row {
                visible: root.saveLogsShown
                spacing: 10
                SettingSwitch {
                    id: saveLogsSwitch
                    anchors.verticalCenter: parent.verticalCenter
                    target: root.mainManager
                    propertyName: "saveLogs"
                }
                Button {
                    text: qsTr("Open logs location")
                    style: KyButtonStyle {}
                    onClicked: if (root.mainManager) root.mainManager.openPath(root.mainManager.logsPath)
                }
            }
        }

        GridLayout {
            id: interfaceSection
            visible: root.currentMenu === 1
            columns: 2
            columnSpacing: 10
            rowSpacing: 10

            SettingLabel { text: qsTr("Language"); control: languageBox }
            ComboBox {
                id: languageBox
                objectName: "languageBox"
                readonly property var locales: root.translations && root.translations.availableLocales ? root.translations.availableLocales : []
                readonly property var names: locales.map(function (name) {
                    var locale = Qt.locale(name)
                    var country = locale.nativeCountryName
                    return country !== "" ? locale.nativeLanguageName + " (" + country + ")" : locale.nativeLanguageName
                })
                // Wide enough for the longest name, its margins and the arrow: a language's
                // name is never cut.
                readonly property real boxWidth: {
                    // Read here so that a change of the font measures the names again.
                    var font = nameMetrics.font
                    var widest = 0
                    for (var i = 0; i < names.length; ++i)
                        widest = Math.max(widest, nameMetrics.advanceWidth(names[i]))
                    return Math.max(200, Math.ceil(widest) + 60)
                }
                FontMetrics {
                    id: nameMetrics
                    font.family: mainWindow.kyFontFamily
                    font.letterSpacing: mainWindow.kyFontLetterSpacing
                    font.pointSize: Math.max(1, mainWindow.macPointSize * mainWindow.fontPointSizeFactor)
                }
                Layout.preferredWidth: boxWidth
                style: KyComboBoxStyle { combaBoxWidth: languageBox.boxWidth }
                model: names
                Component.onCompleted: {
                    currentIndex = Math.max(0, locales.indexOf(root.translations ? root.translations.locale : ""))
                }
                onActivated: if (root.translations && index >= 0 && index < locales.length) root.translations.locale = locales[index]
            }

            SettingLabel { text: qsTr("Keyboard default type"); control: keyboardTypeBox }
            ComboBox {
                id: keyboardTypeBox
                readonly property var values: [root.keyboardTypeL, root.keyboardTypeS]
                function follow() {
                    var value = root.mainManager !== null && root.mainManager.keyboardTypeDefaultHandling !== undefined
                            ? root.mainManager.keyboardTypeDefaultHandling : root.keyboardTypeL
                    currentIndex = Math.max(0, values.indexOf(value))
                }
                Layout.preferredWidth: 200
                style: KyComboBoxStyle { combaBoxWidth: 200 }
                model: ["ri-diror O", "di-ridev I"]
                Component.onCompleted: follow()
                onActivated: {
                    if (root.mainManager && root.mainManager.keyboardTypeDefaultHandling !== values[index])
                        root.mainManager.keyboardTypeDefaultHandling = values[index]
                }
                // Associating an instrument changes the default type; show it. Our own write
                // comes back here too and finds the box already showing the value.
                Connections {
                    target: root.mainManager
                    ignoreUnknownSignals: true
                    function onKeyboardTypeDefaultHandlingChanged() { keyboardTypeBox.follow() }
                }
            }

            // The view style stays stored and honoured, but is not offered.
            SettingLabel { text: qsTr("Keyboard views style"); control: keyboardStyleBox; visible: false }
            ComboBox {
                id: keyboardStyleBox
                visible: false
                style: KyComboBoxStyle { combaBoxWidth: 200 }
                model: [qsTr("Front"), qsTr("Mirror")]
                Component.onCompleted: currentIndex = root.mainManager !== null && root.mainManager.keyboardViewStyle === 1 ? 1 : 0
                onActivated: if (root.mainManager && root.mainManager.keyboardViewStyle !== index) root.mainManager.keyboardViewStyle = index
            }

            SettingLabel { text: qsTr("Show scrollbars"); control: scrollBarsSwitch }
            SettingSwitch {
                id: scrollBarsSwitch
                target: root.mainManager
                propertyName: "showScrollBars"
            }

            Item { width: 1; height: 1 }
            Button {
                text: qsTr("Restore security prompts")
                style: KyButtonStyle {}
                onClicked: if (root.mainManager) root.mainManager.restoreSecurityPrompts()
            }
        }

        GridLayout {
            id: updatesSection
            visible: root.currentMenu === 2
            columns: 2
            columnSpacing: 10
            rowSpacing: 10

            KyLabel {
                Layout.columnSpan: 2
                text: KyText.fill(qsTr("Current version: %1, build %2"), [root.mainManager ? root.mainManager.versionStr : "", root.buildNumber])
            }
            Item { width: 1; height: 1 }
            Button {
                id: checkUpdatesButton
                text: qsTr("Check updates")
                enabled: root.online
                tooltip: enabled ? "" : qsTr("You have to be online to do this")
                style: KyButtonStyle {}
                onClicked: if (root.mainManager) root.mainManager.checkUpdates(true)
            }
        }

        GridLayout {
            id: soundsSection
            visible: root.currentMenu === 3
            columns: 2
            columnSpacing: 10
            rowSpacing: 10

            SettingLabel { text: qsTr("Show advanced edition data"); control: advancedSwitch }
            SettingSwitch {
                id: advancedSwitch
                target: root.soundManager
                propertyName: "showAdvancedEditionData"
            }
        }

        GridLayout {
            id: worldSection
            visible: root.currentMenu === 4
            columns: 2
            columnSpacing: 10
            rowSpacing: 10

            SettingLabel { text: qsTr("Activate va-reze development mode"); control: worldDevModeSwitch; visible: root.worldDevShown }
            SettingSwitch {
                id: worldDevModeSwitch
                visible: root.worldDevShown
                target: root.worldManager
                propertyName: "kyWorldDevModeActivated"
            }
        }
    }
}
