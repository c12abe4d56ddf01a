import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

TableViewStyle {
    rowDelegate: Rectangle {
        height: 30
        color: styleData.selected ? mainWindow.generalDarkColor : "transparent"
    }
}
