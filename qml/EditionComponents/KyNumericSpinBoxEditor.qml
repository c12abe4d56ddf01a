import QtQuick 2.15
import QtQuick.Controls 2.15 as C2

// An editable spin box over one integer property of an editing object, from its _min to
// its _max companion.
C2.SpinBox {
    property QtObject kycontainer: null
    property string childName: ""

    editable: true
    from: kycontainer ? kycontainer[childName + "_min"] : 0
    to: kycontainer ? kycontainer[childName + "_max"] : 0
    value: kycontainer ? kycontainer[childName] : 0
    onValueChanged: {
        if (kycontainer && kycontainer[childName] !== value)
            kycontainer[childName] = value
    }
}
