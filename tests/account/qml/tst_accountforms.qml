import QtQuick 2.15
import QtTest 1.2
import "qrc:/Modals"
import "qrc:/Preferences"
import "../../support/RemoteFetch.js" as RemoteFetch

TestCase {
    id: testCase
    name: "AccountForms"
    width: 1200
    height: 900
    when: windowShown
    visible: true

    Component { id: createForm; CreateProfileForm { anchors.fill: parent } }
    Component { id: updateForm; UpdateProfileForm { anchors.fill: parent } }
    Component { id: loginMenu; LoginMenu { anchors.fill: parent } }
    Component { id: pswModal; ChangePswModal { anchors.fill: parent } }
    Component { id: userPreferences; UserPreferences { width: 900; height: 800 } }

    function open(component, type, page) {
        var cpp = Setup.newModal(type)
        cpp.setOneBodyData("currentPage", page)
        var view = createTemporaryObject(component, testCase, { "cppObj": cpp })
        waitForRendering(view)
        return view
    }

    // The texts a user sees: every visible item's text under an item.
    function visibleTexts(item) {
        var texts = []
        if (!item.visible || item.opacity <= 0)
            return texts
        if (typeof item.text === "string" && item.text.trim() !== "")
            texts.push(item.text)
        for (var i = 0; i < item.children.length; ++i)
            texts = texts.concat(visibleTexts(item.children[i]))
        return texts
    }

    function cleanup() {
        verify(Setup.useLanguage("en"))
    }

    // A profile the service asks to complete opens the update form with its reason, in the
    // program's own translations; the new-account form never shows it.
    function test_needToUpdate_data() {
        return [
            { tag: "English", locale: "en", text: "You need to update your account to continue.",
              other: "Vous devez mettre à jour votre compte pour continuer." },
            { tag: "French", locale: "fr", text: "Vous devez mettre à jour votre compte pour continuer.",
              other: "You need to update your account to continue." }
        ]
    }

    function test_needToUpdate(data) {
        verify(Setup.useLanguage(data.locale))
        var texts = visibleTexts(open(updateForm, 14, 0))
        verify(texts.indexOf(data.text) >= 0, JSON.stringify(texts))
        verify(texts.indexOf(data.other) < 0, JSON.stringify(texts))
        texts = visibleTexts(open(createForm, 6, 0))
        verify(texts.indexOf(data.text) < 0, JSON.stringify(texts))
    }

    function test_createFormPages() {
        var view = open(createForm, 6, 0)
        compare(view.buttonEnableStates, [true, false, true, false])
        var body = view.body
        body.loginField.text = "alice"
        body.pswField.text = "pw"
        body.pswConfField.text = "pw"
        body.emailField.text = "a@studio.online"
        body.yearField.text = "1990"
        view.clickButton(2)
        var out = view.cppObj.outData
        compare(out.currentPage, 0)
        compare(out.login, "alice")
        compare(out.psw, "pw")
        compare(out.phoneNumber, "+33")
        compare(out.avatar, "")
        compare(out.musicLevel, "")
        compare(out.specs, [])
        compare(out.wantToMeet, 0)
        verify(out.GUID === undefined)
        view.cppObj.setOneBodyData("currentPage", 3)
        compare(view.buttonEnableStates, [true, true, false, true])
        body.specsRepeater.itemAt(2).checked = true
        body.specsOther.checked = true
        body.adsRepeater.itemAt(0).checked = true
        body.meetVeltists.checked = true
        view.clickButton(3)
        out = view.cppObj.outData
        compare(out.specs, ["3", "7", ""])
        compare(out.ads, ["1"])
        compare(out.wantToMeet, 1)
    }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The choices' texts under a frame (its own title left out), as drawn.
    function choiceTexts(item, frame, out) {
        if (!item.visible)
            return out
        if (typeof item.text === "string" && typeof item.paintedWidth === "number" && item.text !== ""
                && item.text !== frame.title)
            out.push(item)
        for (var i = 0; i < item.children.length; ++i)
            choiceTexts(item.children[i], frame, out)
        return out
    }

    // The form's second and third pages at the body width every window size gives them:
    // each choice is drawn inside its frame, with room before the frame's right edge and
    // above its bottom, in both languages.
    function test_choicesInsideTheirFrames_data() {
        var rows = []
        var pages = [{ page: 1, frames: ["levelBox", "aspirationBox", "sellerBox"] },
                     { page: 2, frames: ["specsFrame", "adsFrame"] }]
        for (var l = 0; l < 2; ++l) {
            for (var p = 0; p < pages.length; ++p) {
                rows.push({ tag: ["en", "fr"][l] + ", page " + (pages[p].page + 1), locale: ["en", "fr"][l],
                            page: pages[p].page, frames: pages[p].frames })
            }
        }
        return rows
    }

    function test_choicesInsideTheirFrames(data) {
        verify(Setup.useLanguage(data.locale))
        var view = open(createForm, 6, data.page)
        var room = 8
        for (var f = 0; f < data.frames.length; ++f) {
            var frame = findNamed(view, data.frames[f])
            verify(frame, data.frames[f])
            var texts = choiceTexts(frame, frame, [])
            verify(texts.length >= 3, data.frames[f])
            for (var i = 0; i < texts.length; ++i) {
                var at = texts[i].mapToItem(frame, 0, 0)
                verify(at.x >= room, texts[i].text)
                verify(at.x + texts[i].paintedWidth <= frame.width - room,
                       texts[i].text + " ends at " + (at.x + texts[i].paintedWidth) + " in " + frame.width)
                verify(at.y + texts[i].paintedHeight <= frame.height - 4,
                       texts[i].text + " below its frame")
            }
        }
    }

    function test_validators() {
        var view = open(createForm, 6, 0)
        var body = view.body
        body.emailField.forceActiveFocus()
        keyClick(Qt.Key_N)
        keyClick(Qt.Key_Plus)
        keyClick(Qt.Key_Percent)
        compare(body.emailField.text, "n")
        body.emailField.text = "name@studio.online"
        verify(body.emailField.acceptableInput)
        body.emailField.text = "name@studio.o"
        verify(!body.emailField.acceptableInput)
        body.yearField.text = "1899"
        verify(!body.yearField.acceptableInput)
        body.yearField.text = "2100"
        verify(body.yearField.acceptableInput)
        // The phone hint shows for a number without "+", and never blocks Next.
        body.phoneField.forceActiveFocus()
        body.phoneField.text = "0612"
        body.firstnameField.forceActiveFocus()
        verify(body.phoneField.visible)
        compare(findChild(view, "phoneHint").visible, true)
    }

    function test_updateFormUsesProfile() {
        var view = open(updateForm, 14, 0)
        var body = view.body
        compare(body.emailField.text, "alice@studio.online")
        compare(body.firstnameField.text, "Ada")
        verify(!body.pswField.visible)
        view.clickButton(2)
        var out = view.cppObj.outData
        compare(out.login, "alice")
        compare(out.GUID, 42)
        compare(out.avatar, "")
        verify(out.psw === undefined)
    }

    function test_loginMenu() {
        var cpp = Setup.newModal(5)
        cpp.setOneBodyData("lastUser", "alice")
        var view = createTemporaryObject(loginMenu, testCase, { "cppObj": cpp })
        waitForRendering(view)
        compare(cpp.title, "Login to di-zorurev")
        compare(view.buttonTexts, ["Ok", "Create new account", "Lost password"])
        verify(view.body.passwordField.activeFocus)
        keyClick(Qt.Key_X)
        // Tab goes on in reading order to the box, which Space ticks.
        keyClick(Qt.Key_Tab)
        verify(view.body.autoConnect.activeFocus)
        keyClick(Qt.Key_Space)
        verify(view.body.autoConnect.checked)
        var spy = createTemporaryQmlObject("import QtTest 1.2; SignalSpy { signalName: 'buttonClicked' }", testCase)
        spy.target = cpp
        keyClick(Qt.Key_Return)
        compare(cpp.outData.login, "alice")
        compare(cpp.outData.psw, "x")
        compare(cpp.outData.autoConnect, true)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 0)
    }

    function test_changePassword() {
        var cpp = Setup.newModal(8)
        var view = createTemporaryObject(pswModal, testCase, { "cppObj": cpp })
        waitForRendering(view)
        compare(cpp.title, "Change password")
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_C)
        // From the last field Tab goes on to "Apply", which Enter presses.
        keyClick(Qt.Key_Tab)
        verify(!findChild(view, "currentPsw").activeFocus && !findChild(view, "newPswConf").activeFocus)
        var spy = createTemporaryQmlObject("import QtTest 1.2; SignalSpy { signalName: 'buttonClicked' }", testCase)
        spy.target = cpp
        keyClick(Qt.Key_Enter)
        compare(cpp.outData, { "currentPsw": "a", "newPsw": "b", "newPswConf": "c" })
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 0)
    }

    // A pseudo holding markup and a remote picture: the profile page and the profile form show
    // it as written and fetch nothing.
    function test_pseudoShownAsText_data() {
        return [{ tag: "profile page" }, { tag: "profile form" }]
    }
    function test_pseudoShownAsText(data) {
        var profile = ProfileManager.currentProfile
        var before = profile.pseudo
        var name = RemoteFetch.hostileName(listenerPort)
        profile.pseudo = name
        try {
            var page = data.tag === "profile page" ? createTemporaryObject(userPreferences, testCase)
                                                    : open(updateForm, 14, 0)
            verify(page)
            waitForRendering(page)
            compare(RemoteFetch.shownAsTyped(page, name), [true])
            var controlPath = "/control-" + data.tag.replace(" ", "-")
            var control = RemoteFetch.showControl(testCase, listenerPort, controlPath)
            tryVerify(function () { return RemoteFetch.paths(listenerRequests).indexOf(controlPath) >= 0 }, 10000)
            compare(RemoteFetch.paths(listenerRequests).filter(function (p) { return p.indexOf("/control") !== 0 }), [])
            control.destroy()
        } finally {
            profile.pseudo = before
        }
    }
}
