import QtQuick 2.15
import QtQuick.Controls 2.15 as C2

// A check box bound to one boolean property of an editing object, found by its name.
C2.CheckBox {
    property QtObject kycontainer: null
    property string childName: ""

    checked: kycontainer ? kycontainer[childName] === true : false
    onToggled: {
        if (kycontainer)
            kycontainer[childName] = checked
    }
}
