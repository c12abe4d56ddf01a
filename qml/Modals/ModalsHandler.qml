import QtQuick 2.15

// The layer that shows the current modal dialog over the whole window. The core's
// ModalsHandler ("CppModalsHandler") says which modal is current; this view builds the
// view of that modal's type and reports when it has faded out. The dialogue takes the keys once
// it takes input: whatever had them (a page's control, or a menu closing as the dialogue came)
// is behind it.
FocusScope {
    id: handler

    readonly property var cppHandler: typeof CppModalsHandler !== "undefined" ? CppModalsHandler : null
    property Item currentModal: null
    // The modal type the current view was built for.
    property int currentType: -1
    // The current view was asked to close and is fading out.
    property bool closingView: false
    property int shownCount: 0

    // View file per ModalWindow::ModalType value.
    readonly property var viewFiles: ({
                                          0: "SimpleModal.qml",
                                          1: "TextInputModal.qml",
                                          2: "SelectFromListModal.qml",
                                          3: "SelectSoundFromListModal.qml",
                                          4: "SelectDeviceFromListModal.qml",
                                          5: "LoginMenu.qml",
                                          6: "CreateProfileForm.qml",
                                          7: "UpdateModal.qml",
                                          8: "ChangePswModal.qml",
                                          9: "CreateNewKySoundModal.qml",
                                          10: "SelectKeyboardSlotModal.qml",
                                          11: "CheckBoxesModal.qml",
                                          14: "UpdateProfileForm.qml"
                                      })

    opacity: 0
    visible: false
    enabled: opacity === 1
    onEnabledChanged: takeKeys()

    function takeKeys() {
        if (!enabled || !currentModal)
            return
        if (typeof currentModal.takeKeys === "function")
            currentModal.takeKeys()
        else
            currentModal.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
    }
    // The page under the layer gets no clicks, wheel or hover.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    states: State {
        name: "visible"
        PropertyChanges {
            target: handler
            opacity: 1
            visible: true
        }
    }
    transitions: [
        Transition {
            to: "visible"
            // The first question of a start comes with the window's content, the frame after
            // its empty first one: nothing is on screen yet to fade from.
            enabled: handler.shownCount > 1
            SequentialAnimation {
                PropertyAction {
                    property: "visible"
                }
                NumberAnimation {
                    property: "opacity"
                    duration: 300
                    easing.type: Easing.InQuad
                }
            }
        },
        Transition {
            from: "visible"
            SequentialAnimation {
                NumberAnimation {
                    property: "opacity"
                    duration: 300
                    easing.type: Easing.InQuad
                }
                PropertyAction {
                    property: "visible"
                }
                ScriptAction {
                    script: handler.finishClose()
                }
            }
        }
    ]

    function destroyCurrentView() {
        if (currentModal) {
            // Out of the picture now: its deletion comes later, and a frame drawn meanwhile
            // would show it under the view that follows.
            currentModal.visible = false
            currentModal.destroy()
        }
        currentModal = null
    }

    function finishClose() {
        if (!closingView) {
            return
        }
        closingView = false
        destroyCurrentView()
        // Reported from the event loop, not from inside the transition, so that the next
        // modal can start its own transition; a modal shown meanwhile cancels the report.
        var shownAtClose = shownCount
        Qt.callLater(function () {
            if (handler.cppHandler && handler.shownCount === shownAtClose) {
                handler.cppHandler.viewClosed()
            }
        })
    }

    function showModal(newModal) {
        const wasClosing = closingView
        closingView = false
        shownCount++
        if (!newModal) {
            handler.state = ""
            return
        }
        // The question already shown, announced again (the window taking over what was asked
        // before it was up): its view stays as it is.
        if (currentModal && currentModal.cppObj === newModal && currentType === newModal.type && !wasClosing
                && handler.state === "visible") {
            takeKeys()
            return
        }
        destroyCurrentView()
        var file = viewFiles[newModal.type]
        if (file === undefined) {
            console.error("Unknown modal type : " + newModal.type)
            handler.state = ""
            return
        }
        var component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.error("Not ready :", component.errorString())
            handler.state = ""
            return
        }
        currentType = newModal.type
        currentModal = component.createObject(handler, {
                                                  "anchors.fill": handler,
                                                  "focus": true,
                                                  "cppObj": newModal
                                              })
        handler.state = "visible"
        // A view that follows another shows at once, the layer already taking input.
        takeKeys()
    }

    Connections {
        target: handler.cppHandler
        function onCurrentModalChanged(newModal) {
            handler.showModal(newModal)
        }
        function onCurrentModalClosed() {
            handler.closingView = true
            if (handler.state === "visible") {
                handler.state = ""
            } else {
                // No view is shown (none could be built): nothing fades out, so the
                // queue moves on at once instead of staying blocked.
                handler.finishClose()
            }
        }
    }
}
