import QtQuick 2.15
import QtQuick.Controls 1.4

// A text field of the window, with the program's own Cut, Copy and Paste menu.
TextField {
    menu: null

    TextEditMenu {}
}
