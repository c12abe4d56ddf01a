import QtQuick 2.15
import QtQuick.Controls 2.15 as C2

// A combo box whose current index is one integer property of an editing object. Users
// that show entries by value replace both the index binding and writeValue.
C2.ComboBox {
    id: root
    property QtObject kycontainer: null
    property string childName: ""

    function writeValue(index) {
        if (kycontainer)
            kycontainer[childName] = index
    }

    currentIndex: kycontainer ? kycontainer[childName] : -1
    onActivated: writeValue(index)
}
