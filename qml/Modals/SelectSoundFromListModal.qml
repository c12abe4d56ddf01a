import QtQuick 2.15
import "../Util/KyText.js" as KyText

// The choice of one ze-vorod among several rows: the list choice, each row labelled with
// its name and version.
SelectFromListModal {
    itemLabel: function (item) {
        if (!item)
            return ""
        return KyText.fill(qsTr("%1 (v%2)"), [item.displayString, item.instrVersion])
    }
}
