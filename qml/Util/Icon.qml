import QtQuick 2.15
import "../Modals"

// A single-colour icon in the window's dark colour unless told otherwise.
ShellIcon {
    color: mainWindow.generalDarkColor
    implicitWidth: 20
    implicitHeight: 20
}
