import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Window 2.15
import "WholeWords.js" as WholeWords
import "../Util/FocusKeys.js" as FocusKeys

// The base view of every modal dialog: title, icon, body, busy indicator, progress,
// footer, the two check boxes and the buttons. Views of other kinds replace the body
// (bodyComponent) and keep the rest. The body's "text" is rich text written by the
// program, with outside values escaped by the caller; everything else is plain text.
FocusScope {
    id: modal

    property QtObject cppObj: null
    property ShellTheme theme: ShellTheme {}

    readonly property bool busy: cppObj ? cppObj.busy : false
    readonly property bool hasApplyToAllCheckBox: cppObj ? cppObj.hasApplyToAllCheckBox : false
    readonly property string dontShowAgainText: cppObj ? cppObj.dontShowAgainText : ""
    readonly property bool hasDontShowAgainCheckBox: cppObj ? cppObj.hasDontShowAgainCheckBox : false
    property var buttonTexts: cppObj ? cppObj.buttons : []
    property int defaultButton: cppObj ? cppObj.defaultButton : -1
    // The button Escape answers with ("Cancel" or "No"); -1 where there is none.
    property int cancelButton: cppObj ? cppObj.cancelButton : -1
    property string title: cppObj ? cppObj.title : ""
    readonly property var bodyData: cppObj ? cppObj.bodyData : ({})
    readonly property var footerData: cppObj ? cppObj.footerData : ({})

    property int bodyMaxWidth: 500
    property int bodyMinWidth: 0
    // null: every button enabled; else one boolean per button.
    property var buttonEnableStates: null
    // The name refusal lines shown in the body (NameRefusalLine): the default button, which takes
    // what was typed, waits while one shows.
    property int refusalsShown: 0
    readonly property url iconSource: {
        switch (cppObj ? cppObj.iconType : 0) {
        case 1:
            return theme.shareImg
        case 2:
            return theme.deviceImg
        case 3:
            return theme.soundImg
        case 4:
            return theme.musicImg
        case 5:
            return theme.communityImg
        case 6:
            return theme.worldImg
        default:
            return ""
        }
    }
    property bool iconVisible: iconSource.toString() !== ""
    readonly property alias body: bodyLoader.item
    property Component bodyComponent: defaultBody
    property Component footerComponent: defaultFooter

    property bool hadCppObj: false

    // In a low window (the window's smallest size), the tallest forms keep within it: their
    // parts come closer together.
    readonly property bool compact: height > 0 && height < 700
    readonly property int margin: compact ? 20 : 30

    function setButtonEnabled(id, value) {
        var states = []
        for (var i = 0; i < buttonTexts.length; ++i) {
            states.push(buttonEnableStates === null || buttonEnableStates[i] === undefined ? true
                                                                                           : buttonEnableStates[i])
        }
        states[id] = value
        buttonEnableStates = states
    }

    function isButtonEnabled(index) {
        if (index === defaultButton && refusalsShown > 0)
            return false
        return buttonEnableStates === null || buttonEnableStates[index] === undefined || buttonEnableStates[index]
    }

    function clickButton(index) {
        if (!cppObj) {
            return
        }
        if (body && body.setOutData) {
            body.setOutData()
        }
        cppObj.clickFromView(index)
    }

    function activateDefaultButton() {
        if (defaultButton !== -1 && defaultButton < buttonTexts.length && isButtonEnabled(defaultButton)) {
            clickButton(defaultButton)
        }
    }

    enabled: cppObj ? cppObj.enabled : true

    onCppObjChanged: {
        if (cppObj) {
            hadCppObj = true
        } else if (hadCppObj) {
            modal.destroy()
        }
    }

    function activateCancelButton() {
        if (cancelButton !== -1 && cancelButton < buttonTexts.length && isButtonEnabled(cancelButton)) {
            clickButton(cancelButton)
        }
    }

    // The keys come to the dialogue: to the control its body gave the focus (a field), else to
    // its default button, else to its first control. A field of a form's page that is not
    // shown any more does not keep them.
    function takeKeys() {
        forceActiveFocus()
        var focused = Window.activeFocusItem
        if (focused && isShown(focused)) {
            for (var item = focused; item && item !== modal; item = item.parent) {
                if (item.activeFocusOnTab === true)
                    return
            }
        }
        var button = buttonRepeater.itemAt(defaultButton)
        if (button && button.enabled) {
            button.forceActiveFocus()
            return
        }
        if (focused && !isShown(focused)) {
            var first = firstControl(modal)
            if (first)
                first.forceActiveFocus(Qt.TabFocusReason)
            else
                forceActiveFocus()
        }
    }
    // The first shown control under `item`, in the order Tab takes.
    function firstControl(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (!child.visible || !child.enabled)
                continue
            if (child.activeFocusOnTab === true)
                return child
            var found = firstControl(child)
            if (found)
                return found
        }
        return null
    }
    function isShown(item) {
        for (var i = item; i && i !== modal; i = i.parent) {
            if (!i.visible)
                return false
        }
        return true
    }

    // Enter presses the button that has the focus, else the default one.
    function pressEnter() {
        if (!FocusKeys.pressButton(Window.activeFocusItem))
            activateDefaultButton()
    }

    Keys.onReturnPressed: pressEnter()
    Keys.onEnterPressed: pressEnter()
    Keys.onEscapePressed: activateCancelButton()

    Component {
        id: defaultBody
        FittedLabel {
            objectName: "modalBody"
            function setOutData() {}
            text: WholeWords.keep(WholeWords.withBreaks(modal.bodyData.text !== undefined ? modal.bodyData.text : ""))
            textFormat: Text.RichText
            fontPointSize: 15
            maxWidth: modal.bodyMaxWidth
            visible: text !== ""
            horizontalAlignment: modal.bodyData.textAlign === "left"
                                 ? Text.AlignLeft
                                 : modal.bodyData.textAlign === "right" ? Text.AlignRight : Text.AlignHCenter
        }
    }

    Component {
        id: defaultFooter
        Column {
            spacing: 5
            FittedLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                text: WholeWords.keep(modal.footerData.status !== undefined ? modal.footerData.status : "")
                maxWidth: modal.bodyMaxWidth
                horizontalAlignment: Text.AlignHCenter
                visible: text !== ""
            }
            FittedLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                text: WholeWords.keep(modal.footerData.error !== undefined ? modal.footerData.error : "")
                color: "red"
                maxWidth: modal.bodyMaxWidth
                horizontalAlignment: Text.AlignHCenter
                visible: text !== ""
            }
        }
    }

    // Clicks outside the box do nothing.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: box
        objectName: "modalBox"
        // On whole pixels: a box at a half pixel loses its border lines.
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: Math.ceil(Math.max(content.width + 2 * modal.margin, 500))
        height: Math.ceil(content.height + 2 * modal.margin)
        color: modal.theme.generalBgColor
        border.width: 1
        border.color: modal.theme.generalDarkColor

        Column {
            id: content
            anchors.centerIn: parent
            spacing: modal.compact ? 15 : 30

            ShellLabel {
                id: titleLabel
                objectName: "modalTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                // A title on one line is shown as given; a wrapped one keeps its product words whole.
                text: titleMetrics.advanceWidth <= 500 ? modal.title : WholeWords.keep(modal.title)
                font.bold: true
                fontPointSize: 15
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                // The natural width from metrics: a wrapped Text's implicitWidth follows its
                // first layout, which broke titles that fit on one line ("di-|zorurev").
                width: Math.min(Math.ceil(titleMetrics.advanceWidth) + 1, 500)
                visible: text !== ""
                TextMetrics {
                    id: titleMetrics
                    font: titleLabel.font
                    text: modal.title
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                ShellIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 90
                    height: 90
                    imgSrc: modal.iconSource
                    color: modal.theme.generalDarkColor
                    visible: modal.iconVisible
                }
                Loader {
                    id: bodyLoader
                    anchors.horizontalCenter: parent.horizontalCenter
                    sourceComponent: modal.bodyComponent
                    focus: true
                    onLoaded: {
                        if (item.width < modal.bodyMinWidth) {
                            item.width = modal.bodyMinWidth
                        }
                    }
                }
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: modal.busy
                    visible: modal.busy
                }
                ProgressBar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 300
                    minimumValue: 0
                    maximumValue: cppObj ? Math.max(cppObj.maxProgressValue, 0) : 0
                    value: cppObj ? cppObj.progress : 0
                    indeterminate: cppObj ? cppObj.maxProgressValue === 0 : false
                    visible: cppObj ? cppObj.maxProgressValue >= 0 : false
                }
                Loader {
                    anchors.horizontalCenter: parent.horizontalCenter
                    sourceComponent: modal.footerComponent
                }
            }

            CheckBox {
                id: applyToAllCheckBox
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Apply to all")
                visible: modal.hasApplyToAllCheckBox
                onCheckedChanged: if (modal.cppObj) modal.cppObj.setApplyToAll(checked)
            }
            CheckBox {
                anchors.horizontalCenter: parent.horizontalCenter
                text: modal.dontShowAgainText
                visible: modal.hasDontShowAgainCheckBox
                onCheckedChanged: if (modal.cppObj) modal.cppObj.setDontShowAgain(checked)
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                visible: modal.buttonTexts.length > 0
                Repeater {
                    id: buttonRepeater
                    model: modal.buttonTexts
                    ShellButton {
                        // Wider for a longer text: a button's text is read whole.
                        width: Math.max(180, implicitWidth)
                        text: modelData
                        isDefaultButton: index === modal.defaultButton
                        enabled: modal.isButtonEnabled(index)
                        onClicked: modal.clickButton(index)
                    }
                }
            }
        }
    }
}
