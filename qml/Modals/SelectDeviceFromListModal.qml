import QtQuick 2.15

// The instrument choice: the list dialog over the instruments, each line saying whether the
// instrument cannot take a load now.
SelectFromListModal {
    itemLabel: function (device) {
        if (!device)
            return ""
        if (!device.connected)
            return qsTr("%1 (disconnected)").arg(device.displayName)
        if (device.busy)
            return qsTr("%1 (busy)").arg(device.displayName)
        return device.displayName
    }
}
