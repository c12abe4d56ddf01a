import QtQuick 2.15
import QtQuick.Controls 1.4
import "../KyStyles"

// A switch that shows a manager's boolean property and writes it when the user flips it, or
// hands the new state to `write` when the setting is not a plain write.
Switch {
    id: root
    property var target: null
    property string propertyName
    property var write: null

    function follow() {
        checked = Qt.binding(function () { return root.target !== null && root.target[root.propertyName] === true })
    }

    style: KySwitchStyle {}
    Component.onCompleted: follow()
    onCheckedChanged: {
        if (target && target[propertyName] !== checked) {
            if (write)
                write(checked)
            else
                target[propertyName] = checked
        }
        // Flipping breaks the binding; tie it again so changes made elsewhere still show.
        follow()
    }
}
