import QtQuick 2.15

// NameRefusalLine for a rename field in a row: a framed line just under the field, over the
// rows below it (the row raises itself while it renames).
Rectangle {
    property alias refusal: line.refusal

    visible: refusal !== ""
    width: line.implicitWidth + 12
    height: line.implicitHeight + 6
    color: "white"
    border.color: "red"
    radius: 3

    NameRefusalLine {
        id: line
        anchors.centerIn: parent
        wrapMode: Text.NoWrap
    }
}
