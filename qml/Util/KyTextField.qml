import QtQuick 2.15
import QtQuick.Controls 1.4

// A text field of the window, with the program's own Cut, Copy and Paste menu.
TextField {
    // A field that comes filled in (a name copied from another, a country code): the keys a user
    // types as the focus comes in replace what it holds, rather than going after it.
    property bool selectAllOnFocus: false

    menu: null
    onActiveFocusChanged: if (activeFocus && selectAllOnFocus) selectAll()

    TextEditMenu {}
}
