import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Util"

// The buttons of the dialogs and notifications, in the window's palette.
Button {
    id: button
    property ShellTheme theme: ShellTheme {}
    property bool isDefaultButton: false
    property real textPointSize: theme.macPointSize
    property color baseColor: theme.generalBgColor
    property color hoverColor: theme.generalHoverColor
    property color textColor: theme.generalItemColor

    // Enter answers with the button that has the keyboard focus, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    style: ButtonStyle {
        background: Rectangle {
            radius: 4
            implicitHeight: 30
            color: !control.enabled ? button.baseColor
                                    : control.pressed ? button.theme.generalDarkColor
                                                      : control.hovered ? button.hoverColor : button.baseColor
            border.width: control.enabled && (control.hovered || control.pressed) ? 0
                                                                                   : (button.isDefaultButton ? 2 : 1)
            border.color: control.enabled ? button.textColor : button.theme.generalInactiveColor
            FocusFrame { shown: control.activeFocus }
        }
        label: ShellLabel {
            text: control.text
            fontPointSize: button.textPointSize
            font.bold: button.isDefaultButton
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            leftPadding: 5
            rightPadding: 5
            // Cut only where the button is narrower than its text. A button sized from its text
            // is laid out narrow first (its width before its text is measured): an elided text
            // stays cut once the button has grown, unless eliding is turned off.
            elide: width + 1 >= implicitWidth ? Text.ElideNone : Text.ElideRight
            color: !control.enabled ? button.theme.generalInactiveColor
                                    : (control.hovered || control.pressed) ? button.theme.generalTextNegativeColor
                                                                           : button.textColor
        }
    }
}
