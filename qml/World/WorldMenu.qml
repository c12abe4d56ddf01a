import QtQuick 2.15

// The va-reze page. Its content binds to the games world throughout, so it is built only
// once the program has published it.
Rectangle {
    id: root
    signal back()
    color: "#D1EDEB"
    readonly property Item page: content.item

    Loader {
        id: content
        anchors.fill: parent
        active: typeof WorldManager !== "undefined"
        source: "WorldPage.qml"
    }
    Connections {
        target: content.item
        function onBack() { root.back() }
    }
}
