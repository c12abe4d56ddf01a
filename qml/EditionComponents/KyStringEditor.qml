import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"

// A text field over one text property of an editing object, at most _maxSize characters.
C2.TextField {
    property QtObject kycontainer: null
    property string childName: ""

    selectByMouse: true
    maximumLength: kycontainer && kycontainer[childName + "_maxSize"] > 0 ? kycontainer[childName + "_maxSize"] : 32767
    text: kycontainer && kycontainer[childName] ? kycontainer[childName] : ""
    onTextChanged: {
        if (kycontainer && kycontainer[childName] !== text)
            kycontainer[childName] = text
    }

    TextEditMenu {}
}
