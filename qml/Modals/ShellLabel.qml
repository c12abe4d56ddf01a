import QtQuick 2.15

// A text of the dialogs and notifications: the house font at a screen-scaled point size.
// Plain text unless the user of the label asks for rich text.
Text {
    property ShellTheme theme: ShellTheme {}
    property real fontPointSize: theme.macPointSize

    font.family: theme.kyFontFamily
    font.letterSpacing: theme.kyFontLetterSpacing
    font.pointSize: theme.pointSize(fontPointSize)
    color: theme.generalTextColor
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
