import QtQuick 2.15

// A dialog text as wide as its longest line, wrapped at word boundaries past `maxWidth` only.
// The width comes from an unwrapped twin: a wrapped Text's own implicitWidth follows its first
// layout (made before the house font was ready, say) and broke texts that fit on one line.
ShellLabel {
    id: label

    property real maxWidth: 500

    wrapMode: Text.WordWrap
    width: Math.min(Math.ceil(natural.implicitWidth) + 1, maxWidth)

    Text {
        id: natural
        visible: false
        text: label.text
        textFormat: label.textFormat
        font: label.font
    }
}
