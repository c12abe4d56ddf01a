import QtQuick 2.15
import QtTest 1.2
import "qrc:/Modals"

// The title and body of a modal view: a title as given on one line; wrapped texts hold their
// hyphenated words whole by a word joiner, markup untouched; a body that fits is on one line.
TestCase {
    id: testCase
    name: "ModalTitle"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component { id: view; SimpleModal { width: 900; height: 600 } }

    function test_title_data() {
        var text = "Your ky-musics need the following ze-vorods which are not on your di-radud. "
                + "Do you want to add these ze-vorods in your di-radud?"
        return [
            { tag: "one line", title: "Where do you want to put the ze-vorod Bass?",
              shown: "Where do you want to put the ze-vorod Bass?" },
            { tag: "wrapped", title: text, shown: text.replace(/-/g, "-\u2060") },
            { tag: "wrapped markup", title: "<span style=\"font-style: italic;\">" + text + "</span>",
              shown: "<span style=\"font-style: italic;\">" + text.replace(/-/g, "-\u2060") + "</span>" }
        ]
    }

    FontMetrics { id: lineMetrics }

    // The modal object as the views read it.
    Component {
        id: modalObject
        QtObject {
            property bool busy: false
            property bool hasApplyToAllCheckBox: false
            property string dontShowAgainText: ""
            property bool hasDontShowAgainCheckBox: false
            property var buttons: []
            property int defaultButton: -1
            property string title: ""
            property var bodyData: ({})
            property var footerData: ({})
            property int iconType: 0
            property bool enabled: true
            property int maxProgressValue: -1
            property int progress: 0
        }
    }

    function test_body_data() {
        var longText = "di-zorurev can't be installed. To install the new version of di-zorurev, "
                + "please download it from the ky-community and run it."
        return [
            { tag: "fits", text: "Do you want to update your di-zorurev?", oneLine: true },
            { tag: "wrapped", text: longText, oneLine: false },
            { tag: "markup", text: "<p style=\"font-style: italic;\">" + longText + "</p>", oneLine: false }
        ]
    }

    function test_body(data) {
        var object = createTemporaryObject(modalObject, testCase, { bodyData: { text: data.text } })
        var modal = createTemporaryObject(view, testCase, { cppObj: object })
        verify(modal)
        var label = modal.body
        verify(label)
        // Rich text has no line count: its height tells.
        lineMetrics.font = label.font
        tryVerify(function () { return label.contentHeight > 0 })
        compare(label.contentHeight < 1.5 * lineMetrics.height, data.oneLine)
        compare(label.text, data.text.replace(/(<[^>]*>)|-/g, function (match, tag) {
            return tag ? tag : "-\u2060"
        }))
        verify(label.width <= modal.bodyMaxWidth)
    }

    function test_title(data) {
        var modal = createTemporaryObject(view, testCase, { title: data.title })
        verify(modal)
        var label = findChild(modal, "modalTitle")
        verify(label)
        compare(label.text, data.shown)
        verify(label.width <= 501)
    }
}
