import QtQuick 2.15
import QtTest 1.2
import "qrc:/Preferences"

TestCase {
    id: testCase
    name: "SettingsPage"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component { id: leftMenuComponent; SettingsLeftMenu { width: 225; height: 400 } }
    Component { id: pageComponent; KyRarezivPreferences { width: 700; height: 600 } }

    readonly property var doubles: UiDoubles

    function init() {
        doubles.mainManager.devMode = false
        doubles.profile.role = 1
        doubles.loginManager.isLoggedInToNetwork = false
        doubles.mainManager.keyboardTypeDefaultHandling = 0
        doubles.mainManager.autoLogin = false
        doubles.mainManager.clearCalls()
    }

    function visibleSections(menu) {
        var names = []
        var items = menu.defaultView.contentItem.children
        for (var i = 0; i < items.length; ++i) {
            if (items[i].menuType !== undefined && items[i].visible)
                names.push(items[i].menuType)
        }
        return names.sort()
    }

    function test_sectionsByRole_data() {
        return [
            { tag: "Default", role: 1, dev: false, sections: [0, 1, 2, 3] },
            { tag: "EarlyAccess", role: 2, dev: false, sections: [0, 1, 2, 3] },
            { tag: "Test", role: 5, dev: false, sections: [0, 1, 2, 3, 4] },
            { tag: "Dev", role: 6, dev: false, sections: [0, 1, 2, 3, 4] },
            { tag: "no profile role, developer mode", role: 0, dev: true, sections: [0, 1, 2, 3, 4] },
            { tag: "no role", role: 0, dev: false, sections: [] }
        ]
    }

    function test_sectionsByRole(data) {
        doubles.profile.role = data.role
        doubles.mainManager.devMode = data.dev
        var menu = createTemporaryObject(leftMenuComponent, testCase)
        verify(menu)
        waitForRendering(menu)
        compare(visibleSections(menu), data.sections)
        // The page opens on General.
        compare(menu.currentMenu, 0)
    }

    function test_leftMenuChoosesSection() {
        var menu = createTemporaryObject(leftMenuComponent, testCase)
        waitForRendering(menu)
        menu.defaultView.currentIndex = 2
        compare(menu.currentMenu, 2)
        menu.defaultView.currentIndex = 1
        compare(menu.currentMenu, 1)
    }

    function test_roleGatedSettings_data() {
        return [
            { tag: "Default", role: 1, dev: false, saveLogs: false, worldDev: false },
            { tag: "EarlyAccess", role: 2, dev: false, saveLogs: false, worldDev: false },
            { tag: "Beta", role: 3, dev: false, saveLogs: true, worldDev: false },
            { tag: "Temp", role: 4, dev: false, saveLogs: false, worldDev: false },
            { tag: "Test", role: 5, dev: false, saveLogs: true, worldDev: true },
            { tag: "Dev", role: 6, dev: false, saveLogs: true, worldDev: true },
            { tag: "developer mode", role: 1, dev: true, saveLogs: true, worldDev: true }
        ]
    }

    function test_roleGatedSettings(data) {
        doubles.profile.role = data.role
        doubles.mainManager.devMode = data.dev
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 0 })
        compare(page.saveLogsSwitch.visible, data.saveLogs)
        page.currentMenu = 4
        compare(page.worldDevModeSwitch.visible, data.worldDev)
    }

    function test_sectionVisibility() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 0 })
        var sections = [page.generalSection, page.interfaceSection, page.updatesSection, page.soundsSection, page.worldSection]
        for (var menu = 0; menu < 5; ++menu) {
            page.currentMenu = menu
            for (var i = 0; i < sections.length; ++i)
                compare(sections[i].visible, i === menu, "section " + i + " for menu " + menu)
        }
    }

    function test_checkUpdatesNeedsNetwork() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 2 })
        waitForRendering(page)
        verify(!page.checkUpdatesButton.enabled)
        compare(page.checkUpdatesButton.tooltip, "You have to be online to do this")
        doubles.loginManager.isLoggedInToNetwork = true
        verify(page.checkUpdatesButton.enabled)
        compare(page.checkUpdatesButton.tooltip, "")
        page.checkUpdatesButton.clicked()
        compare(doubles.mainManager.calls, ["checkUpdates(true)"])
    }

    function test_keyboardTypeFollowsTheSetting() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 1 })
        compare(page.keyboardTypeBox.currentText, "ri-diror O")
        // Associating an S instrument changes the setting elsewhere.
        doubles.mainManager.keyboardTypeDefaultHandling = 1
        compare(page.keyboardTypeBox.currentText, "di-ridev I")
        // Choosing in the box writes the setting.
        page.keyboardTypeBox.currentIndex = 0
        page.keyboardTypeBox.activated(0)
        compare(doubles.mainManager.keyboardTypeDefaultHandling, 0)
        doubles.mainManager.keyboardTypeDefaultHandling = 1
        compare(page.keyboardTypeBox.currentIndex, 1)
    }

    function test_switchWritesAndFollows() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 0 })
        var autoLogin = page.autoLoginSwitch
        verify(autoLogin)
        verify(!autoLogin.checked)
        // Switched on, the account keeps the password first; the setting follows its answer.
        doubles.loginManager.clearCalls()
        autoLogin.checked = true
        compare(doubles.loginManager.calls, ["switchAutoLogin(true)"])
        verify(doubles.mainManager.autoLogin)
        verify(autoLogin.checked)
        // A change made elsewhere still shows after the user flipped the switch.
        doubles.mainManager.autoLogin = false
        verify(!autoLogin.checked)
    }

    function test_languageBoxListsLocales() {
        var page = createTemporaryObject(pageComponent, testCase, { "currentMenu": 1 })
        compare(page.languageBox.count, 2)
        compare(page.languageBox.currentIndex, 0)
        page.languageBox.activated(1)
        compare(doubles.translations.locale, "fr_FR")
        doubles.translations.locale = "en_US"
    }
}
