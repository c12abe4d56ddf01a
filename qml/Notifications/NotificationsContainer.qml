import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// The column of notifications at the bottom right of the window: the newest on top of
// the stack, growing upwards, scrolled to the newest end when taller than maxHeight.
ScrollView {
    id: container

    readonly property var cppHandler: typeof NotificationHandler !== "undefined" ? NotificationHandler : null
    property real maxHeight: 0
    property Component boxComponent: Component {
        NotificationBox {}
    }

    width: 320
    height: Math.min(column.height, maxHeight)
    opacity: height === 0 ? 0 : 1
    horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
    style: ScrollViewStyle {
        transientScrollBars: true
    }

    Column {
        id: column
        width: 320
        spacing: 5
        // Turned over so that the stack grows upwards from the bottom edge.
        rotation: 180

        // Views are made a fifth of a second after their notifications are registered, in that
        // order: one opened and closed meanwhile (each item of a long import has one for a few
        // milliseconds) is done with unseen, without a view that would only flash in and out while
        // the window makes it, thousands of times over.
        property var pending: []

        Timer {
            id: viewsDue
            interval: 200
            onTriggered: column.makeViews()
        }

        function makeViews() {
            var notes = pending
            pending = []
            for (var i = 0; i < notes.length; ++i) {
                var note = notes[i]
                if (!note)
                    continue
                if (note.wasOpened && !note.opened) {
                    note.viewClosed()
                    continue
                }
                if (container.boxComponent.status !== Component.Ready) {
                    console.error("Not ready :", container.boxComponent.errorString())
                    return
                }
                container.boxComponent.createObject(column, {
                                              "width": column.width,
                                              "cppObj": note,
                                              "rotation": 180
                                          })
            }
        }

        Connections {
            target: container.cppHandler
            function onNewNotificationRegistered(newNotif) {
                // A notification announced again when the interface connects keeps its one box.
                for (var i = 0; i < column.children.length; ++i) {
                    if (column.children[i].cppObj === newNotif) {
                        return
                    }
                }
                if (column.pending.indexOf(newNotif) >= 0)
                    return
                column.pending.push(newNotif)
                if (column.pending.length === 1)
                    viewsDue.start()
            }
        }
    }
}
