import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"
import "../Util/StoredName.js" as StoredName

// A text field over one text property of an editing object, at most _maxSize characters. The
// texts it edits are names of the instrument's formats, stored as Latin-1: one that cannot be
// stored is not passed on, and a line under the field says why.
Column {
    id: root

    property QtObject kycontainer: null
    property string childName: ""
    readonly property alias field: field

    spacing: 4

    C2.TextField {
        id: field
        width: parent.width
        selectByMouse: true
        maximumLength: root.kycontainer && root.kycontainer[root.childName + "_maxSize"] > 0
                       ? root.kycontainer[root.childName + "_maxSize"] : 32767
        text: root.kycontainer && root.kycontainer[root.childName] ? root.kycontainer[root.childName] : ""
        onTextChanged: {
            if (root.kycontainer && root.kycontainer[root.childName] !== text && StoredName.refusal(text) === "")
                root.kycontainer[root.childName] = text
        }

        TextEditMenu {}
    }
    NameRefusalLine {
        id: refusalLine
        width: parent.width
        refusal: root.enabled ? StoredName.refusal(field.text) : ""
    }
}
