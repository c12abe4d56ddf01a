import QtQuick 2.15

// The choice of one ze-vorod among several rows: the list choice, each row labelled with
// its name and version.
SelectFromListModal {
    itemLabel: function (item) {
        if (!item)
            return ""
        return qsTr("%1 (v%2)").arg(item.displayString).arg(item.instrVersion)
    }
}
