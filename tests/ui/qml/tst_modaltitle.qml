import QtQuick 2.15
import QtTest 1.2
import "qrc:/Modals"

// The title of a modal view: as given on one line; wrapped, its hyphenated words held whole
// by a word joiner, markup untouched.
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

    function test_title(data) {
        var modal = createTemporaryObject(view, testCase, { title: data.title })
        verify(modal)
        var label = findChild(modal, "modalTitle")
        verify(label)
        compare(label.text, data.shown)
        verify(label.width <= 501)
    }
}
